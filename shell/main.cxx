/* main.cxx - process entry of FOLVEX. */
#include "shell.h"

int main() { return FolvexMain(); }
