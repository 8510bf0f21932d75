#pragma once
// The "Goal" page of the main window.

#include <wx/panel.h>

class PlotCtrl;
struct Document;

/// The Goal page: the goal definition and its preview plot. For now it holds
/// the preview plot; the goal inputs join it with the goal data.
class GoalPanel : public wxPanel {
 public:
  GoalPanel(wxWindow* parent, wxWindowID id);

  /// The frame's document and its synthesis-running flag; both outlive the panel.
  void SetDocument(Document* doc, const bool* running);
  /// The document was read: show its goal.
  void DocumentLoaded() {}
  /// Copies what the controls hold into the document, before it is written.
  void StoreToDocument() {}
  /// A new document: the goal inputs at their defaults, no preview curves.
  void Reset();
  /// True while the goal has changes that are not saved.
  bool IsModified() const { return false; }
  /// Re-pens the preview curves after the settings' colours changed.
  void ApplyCurveColours();

  PlotCtrl* Plot() const { return plot_; }

 private:
  PlotCtrl* plot_;
  Document* doc_ = nullptr;
  const bool* running_ = nullptr;
};
