/*
 * Decides whether to ask the user before a replace or restore and, when it asks, shows a yes/no
 * dialog built here. ConfirmAction reads a per-user flag kept under the section Caption and the
 * value named by ConfirmValueName, shows the dialog only while that flag is true, and on Yes
 * stores the inverse of the check box. A No or a closed dialog returns false and writes nothing.
 */
#include "expert/SaveWarn.h"

#include <memory>

#include "platform/UserRegistry.h"
#include "resources/RExpertRes.h"

namespace vkr {

TSaveWarnForm::TSaveWarnForm()
    : TForm("SaveWarnForm"),
      Image1(*this, "Image1"),
      lblWarn(*this, "lblWarn"),
      Label2(*this, "Label2", res::SNoteLabel),
      lblNote(*this, "lblNote"),
      chkDontAsk(*this, "chkDontAsk", res::SDontAsk),
      OKBtn(*this, "OKBtn", res::SYes),
      CancelBtn(*this, "CancelBtn", res::SNo) {
  Position = TPosition::poScreenCenter;
  OKBtn.ModalResult = mrYes;
  OKBtn.Default = true;
  CancelBtn.ModalResult = mrNo;
  CancelBtn.Cancel = true;
  lblWarn.WordWrap = true;
  lblNote.WordWrap = true;
  // Runs the creation handler last, so the icon is set before any caller shows the form.
  FormCreate();
}

void TSaveWarnForm::FormCreate() {
  Image1.StockIcon = TImage::TStockIcon::Question;
  Image1.Width = 32;
  Image1.Height = 32;
}

// One value per combination; for example a project replace (true, false) gives "ReplaceProjWarn".
std::string ConfirmValueName(bool IsProject, bool IsRestore) {
  if (IsRestore) return IsProject ? "RestoreProjWarn" : "RestoreDirWarn";
  return IsProject ? "ReplaceProjWarn" : "ReplaceDirWarn";
}

bool ConfirmAction(const std::string& Caption, bool IsProject, bool IsRestore) {
  const std::string valueName = ConfirmValueName(IsProject, IsRestore);
  std::unique_ptr<TRegIniFile> registry = OpenUserRegistry(QuarnelRegistryKey);
  // A missing value reads as true, so the first call always asks; a stored false goes on without
  // the dialog.
  if (!registry->ReadBool(Caption, valueName, true)) return true;

  auto form = std::make_unique<TSaveWarnForm>();
  form->Caption = Caption;
  // The forms-hidden note fits only a project replace; restores and folder replaces get the
  // project-closed note.
  form->lblNote.Caption = IsProject && !IsRestore ? res::SNoteFormsHidden : res::SNoteProjectClosed;
  form->lblWarn.Caption = IsRestore ? res::SConfirmRestore : res::SConfirmSave;
  // No, or closing the dialog, cancels and leaves the remembered answer unchanged.
  if (form->ShowModal() != mrYes) return false;
  registry->WriteBool(Caption, valueName, !form->chkDontAsk.Checked);
  return true;
}

}  // namespace vkr
