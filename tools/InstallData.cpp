// Writes the files that `make install` puts beside the program for the
// desktop: the desktop entry and the shared-mime-info package, the same texts
// the program writes when it registers its file type for one user.
//   formulon-install-data BINDIR OUTDIR
#include <fstream>
#include <iostream>
#include <string>

#include "app/FileTypeRegistration.h"

namespace {

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (out) return true;
  std::cerr << "formulon-install-data: can't write " << path << "\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: formulon-install-data BINDIR OUTDIR\n";
    return 2;
  }
  const std::string bindir = argv[1];
  const std::string outdir = argv[2];
  const bool ok =
      WriteText(outdir + "/" + kDesktopEntryName,
                DesktopEntryText(bindir + "/formulon-zizi", "formulon-zizi")) &&
      WriteText(outdir + "/formulon-zizi.xml", MimePackageText());
  return ok ? 0 : 1;
}
