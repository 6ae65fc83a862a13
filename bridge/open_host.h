// What opening a font through the library needs of the user interface: a worker thread for
// the read with a modal progress window on the main thread, commands that the worker hands
// to the main thread, and the choosers of fonts and Multiple Master masters. The shell
// installs its own host (its worker threads, progress dialog 146 and dialogs 1986 and 301);
// without one, a plain host runs the read on a std::thread, shows nothing and chooses every
// font.
//
// While a read runs, the worker builds the document fonts; the main thread must not touch the
// object runtime except inside the commands the worker posts.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bridge {

class OpenedFileLicence;

// The Stop flag of one read: set on the main thread (the progress window's Stop button),
// read on the worker.
class ProgressController {
 public:
  void PressStop() { stop_.store(true); }
  void ClearStop() { stop_.store(false); }
  bool StopPressed() const { return stop_.load(); }

 private:
  std::atomic<bool> stop_{false};
};

// What the Multiple Master chooser shows and what it answers.
struct MasterChooserAxis {
  std::string name;  // at most 259 characters are shown
  double lowest = 0;
  double highest = 0;
  double current = 0;
};
struct MasterChooserRequest {
  std::vector<std::string> masterNames;
  bool mastersChoosable = true;
  std::vector<MasterChooserAxis> axes;  // the chooser has rows for four
};
struct MasterChooserAnswer {
  bool ok = false;
  bool selectAllMasters = false;
  bool openIntermediate = false;
  std::vector<bool> checked;        // per master
  std::vector<double> axisValues;   // per axis, for an intermediate design
};

class OpenFontHost {
 public:
  virtual ~OpenFontHost() = default;

  // The glyph-name mapping file handed to the library before each read; empty for none.
  virtual std::string GlyphNameMappingPath() { return {}; }

  // Runs `read` on a worker thread while the calling thread runs the modal progress window
  // over `controller` and executes, in order, the commands the worker posts. Returns once
  // `read` has returned and every command it posted has run.
  virtual void RunReader(ProgressController& controller, const std::function<void()>& read) = 0;
  // From the worker: hands a command to the main thread; with `wait`, returns after it ran.
  virtual void Post(std::function<void()> command, bool wait) = 0;
  // From the worker: whether the host's own progress window took the user's Stop (for a host
  // whose window keeps its own flag rather than pressing the controller's); and its clearing
  // when a chooser chose something after all.
  virtual bool StopRequested() { return false; }
  virtual void ClearStopRequest() {}

  // The progress window, on the main thread. The text is a key of the "Localizable"
  // catalogue; the range makes the bar determinate from 0 (it runs as a marquee before).
  virtual void ProgressTextKey(const std::string& key) {}
  virtual void ProgressRange(int32_t maximum) {}
  virtual void ProgressValue(int32_t value) {}
  virtual void ProgressShown(bool shown) {}

  // The application's own modeless progress window (the one of long jobs on the main thread,
  // not the read's dialog), on the main thread: closed before the read, so that only the
  // read's dialog shows, and opened again as a marquee when the read failed, for the caller's
  // own readers.
  virtual void CloseAppProgressWindow() {}
  virtual void ReopenAppProgressWindow() {}

  // The font-licence warning of the file being opened, on the main thread: prepared before
  // the read (shown later when the file's licence metadata restricts editing), closed when the
  // user stops the read, shown once it has ended otherwise. The metadata is the open's own,
  // read from the file once for the warning and the fonts read.
  virtual void PrepareLicenceWarning(OpenedFileLicence& licence) {}
  virtual void CloseLicenceWarning() {}
  virtual void ShowLicenceWarning() {}

  // The "Choose Font" dialog in check-box mode: answers the index of the entry chosen, or a
  // negative number for Cancel; `checked` gets one flag per name.
  virtual int32_t ChooseFonts(const std::vector<std::string>& names, bool selectAllPreset,
                              std::vector<bool>* checked);
  // The "Open Multiple Master" dialog.
  virtual MasterChooserAnswer ChooseMasters(const MasterChooserRequest& request);
};

// The plain host: a std::thread per read and a command queue the calling thread drains.
class ThreadOpenFontHost : public OpenFontHost {
 public:
  void RunReader(ProgressController& controller, const std::function<void()>& read) override;
  void Post(std::function<void()> command, bool wait) override;

 private:
  struct Queue;
  Queue* queue_ = nullptr;  // the queue of the read in progress
};

// The installed host (the plain host when none is installed). Installing null puts the
// plain host back; the caller keeps ownership.
OpenFontHost& GetOpenFontHost();
void SetOpenFontHost(OpenFontHost* host);

}  // namespace bridge
