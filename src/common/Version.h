#pragma once
// What --version prints: the program's version and how this build was made.

#include <string>

/// The program's version, as the About box shows it ("1.2.577-Beta").
const char* ProgramVersion();

/// When this build was compiled ("Dec 13 2026 05:12:00").
const char* BuildDate();

/// The compiler and the vector-math library this build uses
/// ("g++ 12.2.0, SLEEF 3.5.1").
std::string BuildTools();
