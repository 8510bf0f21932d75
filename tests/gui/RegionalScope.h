#pragma once
// Switches the user's regional number format for a test, as start-up does,
// and back to the classic one afterwards.

#include <string>

#include "app/Locales.h"
#include "support/LocaleScope.h"

class RegionalScope {
 public:
  explicit RegionalScope(const std::string& name) : scope(name) {
    if (!scope.Active()) return;
    Locales::RegionalName() = name;
    Locales::ApplyRegionalNumbers();
  }
  ~RegionalScope() {
    Locales::RegionalName() = "C";
    Locales::ApplyRegionalNumbers();
  }
  LocaleScope scope;
};
