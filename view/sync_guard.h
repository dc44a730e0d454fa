// The view's flag that its own writes into widgets are under way (MainView's
// syncing_): the widgets' signals are not user input then.
#pragma once

namespace normodoc {

// Sets the flag for the duration of a scope and restores what it was.
class SyncGuard {
  public:
    explicit SyncGuard(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
    ~SyncGuard() { flag_ = saved_; }

  private:
    bool& flag_;
    bool saved_;
};

}  // namespace normodoc
