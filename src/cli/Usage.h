#pragma once
// The usage text of formulon-cli: all verbs, or one verb with the option
// paragraphs that concern it.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/Verbs.h"

/// The verb's synopsis line. Options that the synopsis already names, or that
/// its "<goal options>" / "[parameter options]" placeholders stand for, are
/// not repeated; every other option follows once, with its placeholder.
std::string VerbUsageLine(const Verb& verb);

/// The whole usage text: every verb, then every option paragraph.
void PrintUsage(FILE* to, const std::vector<Verb>& verbs);

/// One verb's line and summary, then only the paragraphs for its options.
void PrintVerbUsage(FILE* to, const Verb& verb);

/// Whether the verb's arguments (before a "--") ask for help: "--help" or "-h".
bool AsksForHelp(const std::vector<std::string>& args);
