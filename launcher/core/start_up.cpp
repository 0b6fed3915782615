/*
 * Drives StartUpSteps through start-up in fixed order, turning step results into one outcome.
 */
#include "launcher/core/start_up.h"

namespace tavrin {

StartUpOutcome RunStartUp(StartUpSteps& steps) {
  steps.ApplySkin();
  steps.SetTitles();
  steps.NavigateBanner();
  steps.NavigatePage();
  const bool update_announced = steps.CheckForUpdate();
  // Recorded before either window appears, whatever the update check found.
  if (!steps.RecordOwnName()) return StartUpOutcome::kFailed;
  if (update_announced) {
    return steps.ShowPrompt() ? StartUpOutcome::kPromptShown : StartUpOutcome::kFailed;
  }
  steps.ShowWindow();
  return StartUpOutcome::kWindowShown;
}

}  // namespace tavrin
