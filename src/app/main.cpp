// The window program's entry point.

#include "app/Application.h"

wxIMPLEMENT_APP_NO_MAIN(Application);

int main(int argc, char** argv) {
  // --version and --help need no display; the toolkit does.
  int status = 0;
  if (Application::AnswerWithoutDisplay(argc, argv, status)) return status;
  return wxEntry(argc, argv);
}
