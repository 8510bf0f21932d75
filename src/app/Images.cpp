/*
 * Turns the XPM drawings compiled into the program into toolkit bitmaps, icons and image lists. It
 * also hands out the application icon's SVG text and the project-file icon as XPM source text.
 * Tool and menu images are found by name in a fixed table. Every other image has its own function.
 */
#include "app/Images.h"

#include <cstdlib>
#include <cstring>

#include <wx/bmpbndl.h>

#include "design/App.xpm"
#include "design/CheckMark.xpm"
#include "design/FileNew.xpm"
#include "design/FileOpen.xpm"
#include "design/FileSave.xpm"
#include "design/Parameters.xpm"
#include "design/ProjectFile.xpm"
#include "design/SynthesisStart.xpm"
#include "design/SynthesisStop.xpm"
#include "design/TabGoal.xpm"
#include "design/TabResults.xpm"
#include "design/TabStatistics.xpm"
#include "design/ViewZoomFull.xpm"
#include "design/ViewZoomIn.xpm"
#include "design/ViewZoomOut.xpm"

namespace {

struct NamedImage {
  const char* name;
  const char* const* xpm;
};

// GetImage searches this table linearly. Only these nine names resolve, and any other name gives
// wxNullBitmap.
const NamedImage kImages[] = {
    {"design/FileNew.xpm", FileNew_xpm},
    {"design/FileOpen.xpm", FileOpen_xpm},
    {"design/FileSave.xpm", FileSave_xpm},
    {"design/ViewZoomIn.xpm", ViewZoomIn_xpm},
    {"design/ViewZoomOut.xpm", ViewZoomOut_xpm},
    {"design/ViewZoomFull.xpm", ViewZoomFull_xpm},
    {"design/SynthesisStart.xpm", SynthesisStart_xpm},
    {"design/SynthesisStop.xpm", SynthesisStop_xpm},
    {"design/Parameters.xpm", Parameters_xpm},
};

}  // namespace

wxBitmap GetImage(const wxString& name) {
  for (const NamedImage& image : kImages)
    if (name == image.name) return wxBitmap(image.xpm);
  return wxNullBitmap;
}

wxBitmap CheckMarkImage() { return wxBitmap(CheckMark_xpm); }

wxImageList* CreateTabImages() {
  // The images are 32 × 32 with masks, and room is reserved for three. They are added in page
  // order, so image i belongs to notebook page i.
  auto* list = new wxImageList(32, 32, true, 3);
  list->Add(wxBitmap(TabGoal_xpm));
  list->Add(wxBitmap(TabResults_xpm));
  list->Add(wxBitmap(TabStatistics_xpm));
  return list;
}

wxIcon AppIcon() { return wxIcon(App_xpm); }

std::string AppIconSvg() {
  return
#include "AppIconSvg.inc"
      ;
}

wxIconBundle AppIcons() {
  wxIconBundle icons;
#ifdef wxHAS_SVG
  const std::string svg = AppIconSvg();
  // The drawing is rendered at each desktop size. The loop stops at the first size that fails to
  // render, and only icons that convert are kept.
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const wxBitmapBundle drawing = wxBitmapBundle::FromSVG(svg.c_str(), wxSize(size, size));
    if (!drawing.IsOk()) break;
    wxIcon icon;
    icon.CopyFromBitmap(drawing.GetBitmap(wxSize(size, size)));
    if (icon.IsOk()) icons.AddIcon(icon);
  }
#endif
  // With no SVG support, or with no size rendered, the bundle falls back to the single XPM icon,
  // so it is never empty.
  if (icons.IsEmpty()) icons.AddIcon(AppIcon());
  return icons;
}

std::string ProjectFileIconXpm() {
  // The header line gives width, height and the number of colours; the array
  // holds the header, one line per colour and one per pixel row.
  const int height = std::atoi(std::strchr(ProjectFile_xpm[0], ' ') + 1);
  // Height is the header's second field and the colour count its third. For a header of width 16,
  // height 16 and 4 colours, lines is 1 + 4 + 16 = 21.
  const int colours = std::atoi(std::strchr(std::strchr(ProjectFile_xpm[0], ' ') + 1, ' ') + 1);
  const int lines = 1 + colours + height;
  std::string text = "/* XPM */\nstatic const char *formulon_project[] = {\n";
  for (int i = 0; i < lines; ++i) {
    text += "\"";
    text += ProjectFile_xpm[i];
    // Every entry except the last ends with a comma, as C array syntax needs.
    text += i + 1 < lines ? "\",\n" : "\"\n";
  }
  return text + "};\n";
}
