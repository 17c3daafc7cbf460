#pragma once

#include <string>

namespace update {

// What the update flow shows: the window implements it, tests record it.
class UpdateView {
public:
    virtual ~UpdateView() = default;

    virtual void SetStatusText(const std::wstring& text) = 0;
    virtual void StepProgress() = 0;
    virtual void SetProgressPos(int position) = 0;
    virtual int ProgressPos() const = 0;
    virtual void Repaint() = 0;
    // A message box owned by the window, with the default caption.
    virtual void ShowMessage(const std::string& text) = 0;
    // Calls UpdateFlow::OnWake after the delay; a later call may replace an earlier one.
    virtual void ScheduleWake(int delayMs) = 0;
    // Ends the window's modal run.
    virtual void CloseWindow() = 0;
};

}  // namespace update
