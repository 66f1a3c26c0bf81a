/*
 * Pins down the fault plans given in PM_FAULTS: how their text is parsed and which API calls they
 * then make fail. A plan is a list of entries parted by semicolons, each of the form
 * target:qualifier@count=value with the last three parts optional. Parse yields either a FaultPlan
 * or an error message, and check is then asked about each call in order, because a plan counts
 * matching calls as it goes. Plan and ExpectCalls take the tests of valid plans through these two
 * steps.
 */
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/api_names.h"
#include "harness/faults.h"

namespace pm {
namespace {

using Hit = FaultPlan::Hit;

// Parses text that the test expects to be valid. A parse error is recorded as a test failure with
// its message, and an empty plan comes back so that the caller can go on.
FaultPlan Plan(std::string_view text) {
  auto result = FaultPlan::Parse(text);
  if (auto* error = std::get_if<std::string>(&result)) {
    ADD_FAILURE() << *error;
    return {};
  }
  return std::get<FaultPlan>(std::move(result));
}

struct Call {
  std::string_view target;
  std::string_view qualifier;
  // nullopt means that the call goes through; otherwise this is what it must fail with.
  std::optional<Hit> expected;
};

// Runs the calls in order against one plan, checking each answer.
void ExpectCalls(std::string_view planText, const std::vector<Call>& calls) {
  FaultPlan plan = Plan(planText);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Call& call = calls[i];
    // check also advances the plan's counts, so it must run exactly once per call.
    EXPECT_EQ(plan.check(call.target, call.qualifier), call.expected)
        << "plan '" << planText << "', call " << i + 1 << ": " << call.target << ":" << call.qualifier;
  }
}

// What a matching entry without =value gives. The second member turns true with =invalid.
constexpr Hit kDefault{0x1001, false};

TEST(FaultPlan, EmptyPlansFailNothing) {
  for (std::string_view text : {"", ";", " ; ;"}) {
    FaultPlan plan = Plan(text);
    EXPECT_TRUE(plan.empty()) << text;
    EXPECT_EQ(plan.check("WinGetPS"), std::nullopt);
  }
  // The empty entry after a trailing semicolon is skipped, but the one before it still stands.
  EXPECT_FALSE(Plan("WinGetPS;").empty());
}

TEST(FaultPlan, EveryMatchingCallFailsWithoutACount) {
  ExpectCalls("WinGetPS", {
                              {"WinGetPS", "", kDefault},
                              {"WinCreateMsgQueue", "", std::nullopt},
                              {"WinGetPS", "", kDefault},
                              {"WinGetPSX", "", std::nullopt},
                              {"winGetPS", "", std::nullopt},
                          });
}

// An entry without a qualifier counts calls whatever their qualifier: WC_FRAME, WC_NOTEBOOK and
// the empty one are matches 1, 2 and 3. The WinRegisterClass call between them isn't counted, and
// the fourth match passes again.
TEST(FaultPlan, OnlyTheNthMatchingCallFailsWithACount) {
  ExpectCalls("WinCreateWindow@3", {
                                       {"WinCreateWindow", "WC_FRAME", std::nullopt},
                                       {"WinRegisterClass", "", std::nullopt},
                                       {"WinCreateWindow", "WC_NOTEBOOK", std::nullopt},
                                       {"WinCreateWindow", "", kDefault},
                                       {"WinCreateWindow", "WC_NOTEBOOK", std::nullopt},
                                   });
}

// Only calls whose qualifier matches exactly, case included, are counted. The fifth call of the
// first plan is therefore the second match and fails with 0x2A, which is 42.
TEST(FaultPlan, AQualifierNarrowsTheCallsThatCount) {
  ExpectCalls("WinCreateWindow:WC_NOTEBOOK@2=0x2A", {
                                                        {"WinCreateWindow", "WC_NOTEBOOK", std::nullopt},
                                                        {"WinCreateWindow", "WC_FRAME", std::nullopt},
                                                        {"WinCreateWindow", "", std::nullopt},
                                                        {"WinCreateWindow", "wc_notebook", std::nullopt},
                                                        {"WinCreateWindow", "WC_NOTEBOOK", Hit{42, false}},
                                                        {"WinCreateWindow", "WC_NOTEBOOK", std::nullopt},
                                                    });
  ExpectCalls("DosGetResource:2200=6", {
                                           {"DosGetResource", "2100", std::nullopt},
                                           {"DosGetResource", "2200", Hit{6, false}},
                                           {"DosGetResource", "2200", Hit{6, false}},
                                       });
}

// Each matching entry counts the call; the first entry that fails it gives the value.
TEST(FaultPlan, SeveralEntriesCountEachCall) {
  // Call 2 is the second match for entry 1 and the first for entry 2, and entry 1 wins by its
  // place. Entry 3 counts that call too, so it reaches its third match on call 3. Call 4 is past
  // both counts, which leaves the frame entry to answer with 2. The spaces round the second entry
  // are dropped.
  ExpectCalls("WinSetWindowPos@2=1; WinSetWindowPos:frame=2 ;WinSetWindowPos@3=3",
              {
                  {"WinSetWindowPos", "", std::nullopt},
                  {"WinSetWindowPos", "frame", Hit{1, false}},
                  {"WinSetWindowPos", "", Hit{3, false}},
                  {"WinSetWindowPos", "frame", Hit{2, false}},
                  {"WinSetWindowPos", "", std::nullopt},
              });
}

TEST(FaultPlan, ReadsValuesInCSyntax) {
  struct Case {
    std::string_view text;
    Hit expected;
  };
  // A leading 0 makes the number octal: 052 is 5 * 8 + 2 = 42.
  const Case cases[] = {
      {"WinGetPS=42", {42, false}},
      {"WinGetPS=0x2a", {42, false}},
      {"WinGetPS=0X2A", {42, false}},
      {"WinGetPS=052", {42, false}},
      {"WinGetPS=0", {0, false}},
      {"WinGetPS=0xFFFF", {0xFFFF, false}},
      {"DosGetResource=0xFFFFFFFF", {0xFFFFFFFF, false}},
      {"BKM_QUERYPAGECOUNT=invalid", {0x1001, true}},
      {"WinGetPS@1", kDefault},
  };
  for (const Case& c : cases) {
    FaultPlan plan = Plan(c.text);
    // check takes the bare name, so the text is cut at the first @ or =.
    const std::string_view target = c.text.substr(0, c.text.find_first_of("@="));
    EXPECT_EQ(plan.check(target), c.expected) << c.text;
  }
}

TEST(FaultPlan, RejectsMalformedEntriesNamingThem) {
  struct Case {
    std::string_view text;
    std::string_view expected;
  };
  // Entries are numbered by position with empty ones included, so ;;Win-GetPS is entry 3. At most
  // one @ is allowed, and it must come before the =. The upper limit of a value depends on the
  // target: 0xFFFF for WinGetPS, 0xFFFFFFFF for DosGetResource. A number after the colon must be
  // decimal: 0x898 is refused although it equals 2200.
  const Case cases[] = {
      {"WinGetPS;WinGetPS@x", "PM_FAULTS: entry 2 'WinGetPS@x': @ needs a count from 1"},
      {"WinGetPS@0", "PM_FAULTS: entry 1 'WinGetPS@0': @ needs a count from 1"},
      {"WinGetPS@", "PM_FAULTS: entry 1 'WinGetPS@': @ needs a count from 1"},
      {"WinGetPS@-1", "PM_FAULTS: entry 1 'WinGetPS@-1': @ needs a count from 1"},
      {"WinGetPS@+1", "PM_FAULTS: entry 1 'WinGetPS@+1': @ needs a count from 1"},
      {"WinGetPS@99999999999", "PM_FAULTS: entry 1 'WinGetPS@99999999999': @ needs a count from 1"},
      {"WinGetPS@1@2", "PM_FAULTS: entry 1 'WinGetPS@1@2': @ needs a count from 1"},
      {"WinGetPS=", "PM_FAULTS: entry 1 'WinGetPS=': = needs a number (42 or 0x2A) or 'invalid'"},
      {"WinGetPS=0x", "PM_FAULTS: entry 1 'WinGetPS=0x': = needs a number (42 or 0x2A) or 'invalid'"},
      {"WinGetPS=08", "PM_FAULTS: entry 1 'WinGetPS=08': = needs a number (42 or 0x2A) or 'invalid'"},
      {"WinGetPS=42u", "PM_FAULTS: entry 1 'WinGetPS=42u': = needs a number (42 or 0x2A) or 'invalid'"},
      {"WinGetPS=-1", "PM_FAULTS: entry 1 'WinGetPS=-1': = needs a number (42 or 0x2A) or 'invalid'"},
      {"WinGetPS=Invalid",
       "PM_FAULTS: entry 1 'WinGetPS=Invalid': = needs a number (42 or 0x2A) or 'invalid'"},
      {"WinGetPS=1@2", "PM_FAULTS: entry 1 'WinGetPS=1@2': = needs a number (42 or 0x2A) or 'invalid'"},
      {"WinGetPS=0x10000", "PM_FAULTS: entry 1 'WinGetPS=0x10000': = needs a value from 0 to 0xFFFF"},
      {"DosGetResource=0x100000000",
       "PM_FAULTS: entry 1 'DosGetResource=0x100000000': = needs a value from 0 to 0xFFFFFFFF"},
      {"=5", "PM_FAULTS: entry 1 '=5': the target must be a function or message name"},
      {"1WinGetPS", "PM_FAULTS: entry 1 '1WinGetPS': the target must be a function or message name"},
      {"Win GetPS", "PM_FAULTS: entry 1 'Win GetPS': the target must be a function or message name"},
      {"WinGetPS @2", "PM_FAULTS: entry 1 'WinGetPS @2': the target must be a function or message name"},
      {";;Win-GetPS", "PM_FAULTS: entry 3 'Win-GetPS': the target must be a function or message name"},
      {"WinCreateWindow:",
       "PM_FAULTS: entry 1 'WinCreateWindow:': ':' needs a name or a decimal number after it"},
      {"WinCreateWindow:WC-X",
       "PM_FAULTS: entry 1 'WinCreateWindow:WC-X': ':' needs a name or a decimal number after it"},
      {"DosGetResource:0x898",
       "PM_FAULTS: entry 1 'DosGetResource:0x898': ':' needs a name or a decimal number after it"},
      {"WinCreateWindow:a:b",
       "PM_FAULTS: entry 1 'WinCreateWindow:a:b': ':' needs a name or a decimal number after it"},
      {"DosGetResource:02200",
       "PM_FAULTS: entry 1 'DosGetResource:02200': the number after ':' has a leading zero"},
      {"WinGetPS\n", "PM_FAULTS: entry 1 'WinGetPS\\x0A': the target must be a function or message name"},
  };
  for (const Case& c : cases) {
    const auto result = FaultPlan::Parse(c.text);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.text;
    EXPECT_EQ(std::get<std::string>(result), c.expected);
  }
}

// A plan may name any os2.h function: the list it is checked against is os2.h's own.
TEST(FaultTargets, AreExactlyTheFunctionsOs2hDeclares) {
  std::ifstream header(std::string(SOURCE_DIR) + "/platform/include/os2.h");
  // Matches a prototype that starts at the beginning of a line: a one-word return type, an
  // optional star, then a name in Win, Gpi or Dos up to its parenthesis. The name is letters only,
  // so a declaration laid out otherwise, or a name with a digit, isn't collected.
  const std::regex prototype(R"(^[A-Z][A-Za-z]* \*?((Win|Gpi|Dos)[A-Za-z]+)\()");
  std::vector<std::string> declared;
  std::smatch match;
  for (std::string line; std::getline(header, line);)
    if (std::regex_search(line, match, prototype)) declared.push_back(match[1]);
  const std::vector<std::string> listed(ApiFunctionNames().begin(), ApiFunctionNames().end());
  // The vectors are compared element by element, so a new function must go into the list at the
  // same place as in the header.
  EXPECT_EQ(listed, declared);
  EXPECT_FALSE(IsApiFunctionName("WinCreatWindow"));
}

}  // namespace
}  // namespace pm
