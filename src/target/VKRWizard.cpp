/*
 * Adds an IBX mode button to step 1 of the base wizard, together with a drawn side picture.
 * GetMode maps the buttons to numbers: restore wins, then IBX gives 1, and anything else gives 0
 * for BDE.
 */
#include "target/VKRWizard.h"

#include "resources/RExpertRes.h"

namespace vkr {

TVKRWizardForm::TVKRWizardForm()
    : rbModeReplaceIBX(*this, "rbModeReplaceIBX", res::SModeReplaceIBX, "Step1Sheet") {
  rbModeReplaceIBX.OnClick = [this] { rbModeReplaceClick(); };
  Image1.Bitmap = VKRSidePicture();
}

std::unique_ptr<TWizardForm> CreateVKRWizardForm() {
  return std::make_unique<TVKRWizardForm>();
}

int TVKRWizardForm::GetMode() {
  if (rbModeRestore.Checked()) return ModeRestore;
  // With neither replace button checked the result is 0, so BDE is the default.
  return rbModeReplaceIBX.Checked() ? 1 : 0;
}

std::vector<TRadioButton*> TVKRWizardForm::ModeButtons() {
  return {&rbModeReplace, &rbModeReplaceIBX, &rbModeRestore};
}

void TVKRWizardForm::FormShow() {
  TWizardForm::FormShow();
  rbModeReplace.Caption = res::SModeReplace;
}

}  // namespace vkr
