#pragma once
// The launcher's start-up: everything between the start of the process and
// its first window, strictly in this order, with no window visible until the
// last step:
//
//   1. skin             the skin file beside the launcher, if any
//   2. titles           both windows carry the own name
//   3. banner pane      navigates to the site's "/kelto/" (not awaited)
//   4. page pane        navigates to the site's "/" (not awaited)
//   5. update check     blocking download of Update.ini, then the comparison
//   6. own-name record  name.ini, rewritten at every start
//   7. decision         update announced: the prompt; else the launcher window
//
// A name.ini that cannot be written ends the start-up (the step reports it);
// so does a prompt that cannot load. A failed update check is no failure:
// nothing is known about a newer version, so the launcher window comes.
//
// RunStartUp holds the order; each shell does the steps with its own
// windows, and a test can put a recorder in their place.

namespace tavrin {

class StartUpSteps {
 public:
  virtual ~StartUpSteps() = default;
  virtual void ApplySkin() = 0;
  virtual void SetTitles() = 0;
  virtual void NavigateBanner() = 0;
  virtual void NavigatePage() = 0;
  virtual bool CheckForUpdate() = 0;  // true: a new version is announced
  virtual bool RecordOwnName() = 0;   // false: name.ini could not be written
  virtual bool ShowPrompt() = 0;      // false: the prompt could not load
  virtual void ShowWindow() = 0;
};

enum class StartUpOutcome {
  kWindowShown,  // the launcher window is up
  kPromptShown,  // the update prompt is up, the launcher window hidden
  kFailed,       // a step failed and has reported it; the launcher ends
};

StartUpOutcome RunStartUp(StartUpSteps& steps);

}  // namespace tavrin
