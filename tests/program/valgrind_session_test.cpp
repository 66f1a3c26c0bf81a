// A whole session under valgrind's memcheck: every page visited, text typed into every
// entry field and MLE, a message box opened by a fault, and the program closed. No
// memory error, and no block definitely or indirectly lost outside the third-party
// noise that tests/valgrind.supp names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/dump.h"
#include "support/run.h"

namespace {

using nlohmann::json;

constexpr int kPageTurns = 3;  // Page 1, then Page 2A, Page 2B and Page 3
constexpr const char* kFault = "BKM_SETNOTEBOOKCOLORS";

std::string FindOnPath(const std::string& name) {
  std::istringstream path(getenv("PATH") ? getenv("PATH") : "");
  for (std::string dir; std::getline(path, dir, ':');) {
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The visible text fields under a window, a combo box's entry field included; a spin
// button's field takes only its values, so it is left out.
void CollectFields(const json& w, std::vector<json>& fields) {
  const std::string cls = w.value("class", "");
  if (!w.value("visible", false) || cls == "WC_SPINBUTTON") return;
  if (cls == "WC_ENTRYFIELD" || cls == "WC_MLE") fields.push_back(w);
  for (const json& child : w["children"]) CollectFields(child, fields);
}

// The fields of the page dialog on top: the client's visible WC_FRAME child.
std::vector<json> FieldsOfTopPage(const json& dump) {
  std::vector<json> fields;
  for (const json& client : dump["windows"][0]["children"])
    for (const json& child : client["children"])
      if (child["class"] == "WC_FRAME" && child["visible"].get<bool>()) CollectFields(child, fields);
  return fields;
}

std::string TextFor(const json& field) { return "vg" + std::to_string(field["hwnd"].get<int>()); }

// gcc names AddressSanitizer with a macro, clang with a feature test.
constexpr bool BuiltWithAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

TEST(ValgrindSession, EveryPageAndFieldWithoutErrorsOrLeaks) {
  if (BuiltWithAddressSanitizer())
    GTEST_SKIP() << "valgrind cannot run an AddressSanitizer build; the default build runs this test";
  const std::string valgrind = FindOnPath("valgrind");
  if (valgrind.empty())
    GTEST_SKIP() << "valgrind is not installed (tools/setup/packages.sh --tests installs it)";

  // First run: where every page's fields are.
  test::RunOptions survey;
  survey.faults = kFault;
  survey.script.push_back("dump page-0.json");
  for (int turn = 1; turn <= kPageTurns; ++turn) {
    survey.script.push_back("key Alt+PageDown");
    survey.script.push_back("dump page-" + std::to_string(turn) + ".json");
  }
  survey.script.push_back("close");
  const test::RunResult surveyed = test::Run(survey);
  // The fault is reported during start-up, which fails the run, though the session goes on.
  ASSERT_EQ(surveyed.exitCode, 1) << surveyed.stderrText;

  test::RunOptions session;
  session.faults = kFault;
  session.timeoutSeconds = 110;
  std::vector<json> typedInto;
  for (int turn = 0; turn <= kPageTurns; ++turn) {
    if (turn > 0) session.script.push_back("key Alt+PageDown");
    const std::vector<json> fields = FieldsOfTopPage(surveyed.json("page-" + std::to_string(turn) + ".json"));
    ASSERT_FALSE(fields.empty()) << "page " << turn << " shows no entry field";
    for (const json& field : fields) {
      session.script.push_back(test::dump::At("click", test::dump::Centre(field)));
      session.script.push_back("type " + TextFor(field));
      if (field["class"] == "WC_MLE") {
        session.script.push_back("key Enter");
        session.script.push_back("type second line");
      }
      typedInto.push_back(field);
    }
  }
  session.script.push_back("dump end.json");
  session.script.push_back("close");

  const std::string dir = test::FreshDir("valgrind");
  const std::string log = dir + "/memcheck.txt";
  const std::string wrapper = dir + "/folvex-under-memcheck.sh";
  {
    std::ofstream out(wrapper);
    out << "#!/bin/sh\nexec " << valgrind
        << " --tool=memcheck --error-exitcode=99 --leak-check=full"
           " --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect"
           " --num-callers=40 --suppressions="
        << SOURCE_DIR << "/tests/valgrind.supp --log-file=" << log << " " << FOLVEX_EXE << "\n";
  }
  std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
  session.exe = wrapper;

  const test::RunResult ran = test::Run(session);
  const std::string report = ReadFile(log);
  EXPECT_EQ(ran.exitCode, 1) << ran.stderrText << report;
  // Definite and indirect leaks count as errors here (--errors-for-leak-kinds).
  EXPECT_NE(report.find("ERROR SUMMARY: 0 errors"), std::string::npos) << report;
  EXPECT_EQ(ran.events("msgbox").size(), 1u) << "the fault opens one message box";

  // The session did what it says: the typing reached every field.
  const json end = ran.json("end.json");
  ASSERT_TRUE(end.is_object()) << "no dump at the end";
  for (const json& field : typedInto) {
    const json* now = test::dump::ByHwnd(end, field["hwnd"].get<unsigned>());
    ASSERT_NE(now, nullptr) << "window " << field["hwnd"] << " has gone";
    EXPECT_NE(now->value("text", "").find(TextFor(field)), std::string::npos)
        << field["class"] << " " << field["id"] << " holds \"" << now->value("text", "") << "\"";
  }
}

}  // namespace
