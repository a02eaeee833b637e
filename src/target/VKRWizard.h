#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wizard/Wizard.h"

namespace vkr {

/// The wizard the system shows: the BDE mode, the IBX mode and the restore on step 1, and
/// the Velkora side picture.
class TVKRWizardForm : public TWizardForm {
 public:
  /// Creates the dialog with the third mode button and the side picture.
  TVKRWizardForm();
  std::string ClassName() const override { return "TVKRWizardForm"; }

  /// ModeRestore, 1 for the IBX replacer, otherwise 0 for the BDE replacer.
  int GetMode() override;
  /// BDE, IBX, restore, top to bottom.
  std::vector<TRadioButton*> ModeButtons() override;
  /// The inherited initialisation, then the BDE caption of the first mode button.
  void FormShow() override;

  TRadioButton rbModeReplaceIBX;  ///< "Replace &IBX components"
};

/// The class reference of TVKRWizardForm.
std::unique_ptr<TWizardForm> CreateVKRWizardForm();

/// The side picture: our own 120 x 260 artwork as an uncompressed 24-bit bitmap file.
std::vector<std::uint8_t> VKRSidePicture();

}  // namespace vkr
