// The placement rules replayed on events recorded from the real program
// (VCL_TRACE_PLACEMENT) under openbox, fluxbox, a bare X server and Weston.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "WindowPlacement.h"

namespace {

struct TStep {
  TPlacementEvent Event;
  TPlacementAnswer Answer;
};

// Each window's events and answers, by caption; the windows share what they learn.
struct TReplay {
  std::map<std::string, std::vector<TStep>> Windows;
  std::string Error;
};

TReplay Replay(std::istream& In) {
  TReplay r;
  TPlacementMemory memory;
  std::map<std::string, std::unique_ptr<TWindowPlacement>> rules;
  std::map<std::string, std::string> captions;
  std::string line;
  while (std::getline(In, line)) {
    if (line.empty()) continue;
    const size_t space = line.find(' ');
    if (line[0] == '#') {  // "# w3 Technical Support"
      const size_t second = line.find(' ', 2);
      captions[line.substr(2, second - 2)] = line.substr(second + 1);
      continue;
    }
    const std::string id = line.substr(0, space);
    const auto e = ParsePlacementEvent(line.substr(space + 1));
    if (!e) {
      r.Error = "unreadable line: " + line;
      return r;
    }
    auto& placement = rules[id];
    if (!placement) placement = std::make_unique<TWindowPlacement>(memory);
    const std::string name = captions.count(id) ? captions[id] : id;
    r.Windows[name].push_back({*e, placement->Handle(*e)});
  }
  return r;
}

TReplay ReplayFile(const std::string& Name) {
  std::ifstream in(std::string(TEST_DATA_DIR) + "/placement/" + Name);
  if (!in) return {{}, "no file " + Name};
  return Replay(in);
}

// Every place the rules put the window at or ask for, as the outer frame's top-left.
std::vector<TPoint> Places(const std::vector<TStep>& Steps) {
  std::vector<TPoint> at;
  for (const TStep& s : Steps) {
    if (s.Answer.Move) at.push_back(s.Answer.At);
    if (s.Answer.Form != TPlacementAnswer::TFormUpdate::None) at.push_back({s.Answer.Bounds.Left, s.Answer.Bounds.Top});
  }
  return at;
}

std::string Show(TPoint P) { return std::to_string(P.X) + "," + std::to_string(P.Y); }

struct TCase {
  const char* File;
  const char* Window;
  const char* What;
  std::function<void(const std::vector<TStep>&)> Check;
};

// A popup shown again (after the manager had unmapped it, when the toolkit
// knows no frame and gives 0,0 for a moment) keeps the place and the size it
// had when first shown.
void KeepsSize(const std::vector<TStep>& Steps, bool Place) {
  std::vector<TStep> shown;
  TRect first;
  for (const TStep& s : Steps) {
    if (s.Event.Kind == TPlacementEvent::TKind::Show && shown.empty()) first = s.Event.Form;
    if (!shown.empty() || s.Event.Kind == TPlacementEvent::TKind::Show) shown.push_back(s);
    // Up to the end of the second show: past it, a recording made with the
    // fault follows where the fault had put the window.
    if (s.Event.Kind == TPlacementEvent::TKind::Hide && std::count_if(shown.begin(), shown.end(), [](const TStep& t) {
                                                          return t.Event.Kind == TPlacementEvent::TKind::Hide;
                                                        }) == 2)
      break;
  }
  int shows = 0;
  for (const TStep& s : shown) shows += s.Event.Kind == TPlacementEvent::TKind::Show;
  EXPECT_GE(shows, 2);
  if (Place) {
    for (TPoint p : Places(shown)) EXPECT_EQ(p, (TPoint{first.Left, first.Top})) << "put at " << Show(p);
  }
  // Shown again, nothing asks for a size but the one it had when it hid.
  shows = 0;
  TRect hidden;
  for (const TStep& s : shown) {
    shows += s.Event.Kind == TPlacementEvent::TKind::Show;
    if (s.Event.Kind == TPlacementEvent::TKind::Hide && hidden.IsEmpty()) hidden = s.Event.Report.Client;
    if (shows >= 2 && s.Answer.Resize) {
      EXPECT_TRUE(s.Answer.Width == hidden.Width() && s.Answer.Height == hidden.Height())
          << "shown again, asked for " << s.Answer.Width << "x" << s.Answer.Height;
    }
  }
}

void KeepsPlaceAndSize(const std::vector<TStep>& Steps) { KeepsSize(Steps, true); }

// A compositor gives a window no place on the screen (it reports 0,0 for
// each): only the size is the window's own.
void KeepsItsSize(const std::vector<TStep>& Steps) { KeepsSize(Steps, false); }

// Placed by the compositor: the program asks for no place of its own.
void LeftToTheCompositor(const std::vector<TStep>& Steps) {
  ASSERT_FALSE(Steps.empty());
  for (const TStep& s : Steps) EXPECT_FALSE(s.Answer.Move) << "asked for " << Show(s.Answer.At);
}

// After a restore, the size the user gave the window stays: from the first
// frame of it, or from ServerHad on, when the X server had it before the
// toolkit heard of it.
void UserSizeStays(const std::vector<TStep>& Steps, int Width, int Height, long long ServerHad = -1) {
  bool resized = false, took = false;
  for (const TStep& s : Steps) {
    const TRect& c = s.Event.Report.Client;
    if (s.Event.Kind == TPlacementEvent::TKind::Frame && c.Width() == Width && c.Height() == Height) resized = true;
    if (ServerHad >= 0 && s.Event.Now >= ServerHad) resized = true;
    if (!resized) continue;
    // The recorded manager gave the old refits' sizes after it; what counts
    // is that nothing asks for them, nor regrows the form around its old
    // bounds (which puts those bounds to the window).
    EXPECT_FALSE(s.Answer.Resize || s.Answer.Regrow || s.Answer.Form == TPlacementAnswer::TFormUpdate::Program)
        << (s.Answer.Regrow ? "regrew the form"
                            : "asked for " + std::to_string(s.Answer.Width) + "x" + std::to_string(s.Answer.Height))
        << " at " << s.Event.Now << " after the user's size";
    took |= s.Answer.Form != TPlacementAnswer::TFormUpdate::None && s.Answer.Bounds.Width() == Width + 2;
  }
  ASSERT_TRUE(resized) << "no frame of " << Width << "x" << Height << " recorded";
  EXPECT_TRUE(took) << "the form did not take the user's size";
}

// Restored, the window is put back at its normal size in the frame it has
// now: the last size asked for after the restore is that one.
void RefitsTo(const std::vector<TStep>& Steps, int Width, int Height) {
  bool restored = false;
  TPoint last{-1, -1};
  for (const TStep& s : Steps) {
    restored |= s.Event.Kind == TPlacementEvent::TKind::State && s.Event.Restored;
    if (restored && s.Answer.Resize) last = {s.Answer.Width, s.Answer.Height};
  }
  ASSERT_TRUE(restored) << "no restore recorded";
  EXPECT_EQ(last, (TPoint{Width, Height})) << "last asked for " << Show(last);
}

// A maximise the manager makes in steps (one axis, then the other with a
// new frame, then the state) is not undone: nothing is put to the window
// while its geometry is the maximised one.
void LeavesTheMaximiseBe(const std::vector<TStep>& Steps, int AreaWidth) {
  int maximised = 0;
  for (const TStep& s : Steps) {
    // What the manager reports of the window; the program's own bounds
    // events in the recording followed the fault, and a restore is refitted.
    using K = TPlacementEvent::TKind;
    if (s.Event.Report.Client.Width() < AreaWidth || (s.Event.Kind != K::Frame && s.Event.Kind != K::Tick)) continue;
    ++maximised;
    EXPECT_FALSE(s.Answer.Regrow || s.Answer.Move || s.Answer.Resize ||
                 s.Answer.Form == TPlacementAnswer::TFormUpdate::Program)
        << "put bounds to the maximised window at " << s.Event.Now;
  }
  EXPECT_GT(maximised, 0) << "no maximised geometry recorded";
}

// After a restore, whatever the form takes as its bounds is Normal, the
// bounds it had before it was maximised.
void BackToNormal(const std::vector<TStep>& Steps, TRect Normal) {
  bool restored = false, took = false;
  for (const TStep& s : Steps) {
    restored |= s.Event.Kind == TPlacementEvent::TKind::State && s.Event.Restored;
    if (!restored || s.Answer.Form == TPlacementAnswer::TFormUpdate::None) continue;
    took = true;
    const TRect& b = s.Answer.Bounds;
    EXPECT_EQ(b, Normal) << "took " << b.Width() << "x" << b.Height() << " at " << b.Left << "," << b.Top << " at "
                         << s.Event.Now;
  }
  ASSERT_TRUE(restored) << "no restore recorded";
  EXPECT_TRUE(took) << "the form took no bounds after the restore";
}

// Placed by the program, clear of the main window's menu bar.
void ClearOfMenu(const std::vector<TStep>& Steps) {
  ASSERT_FALSE(Steps.empty());
  int menuBottom = -1;
  for (const TStep& s : Steps)
    if (s.Event.Kind == TPlacementEvent::TKind::Show) menuBottom = s.Event.MainMenu.Bottom;
  ASSERT_GT(menuBottom, 0);
  const std::vector<TPoint> at = Places(Steps);
  ASSERT_FALSE(at.empty()) << "never placed";
  for (TPoint p : at) EXPECT_GE(p.Y, menuBottom) << "put at " << Show(p);
}

const TCase kCases[] = {
    {"openbox_restore_resize.txt", "Load", "shown again under openbox", KeepsPlaceAndSize},
    {"openbox_restore_resize.txt", "IRQ Level", "shown again under openbox", KeepsPlaceAndSize},
    {"bare_server.txt", "Load", "shown again without a manager", KeepsPlaceAndSize},
    {"openbox_restore_resize.txt", "Setup", "resized right after a restore under openbox",
     [](const auto& S) { UserSizeStays(S, 459, 909); }},
    {"fluxbox_support_resize.txt", "Setup", "resized right after a restore under fluxbox",
     [](const auto& S) { UserSizeStays(S, 459, 909); }},
    // The user's size reached the X server before the toolkit heard of it:
    // at the look of 1799054702400 the server had it already.
    {"fluxbox_resize_before_notice.txt", "Setup", "resized while the toolkit still believed the restored size",
     [](const auto& S) { UserSizeStays(S, 459, 909, 1799054702400); }},
    {"fluxbox_resize_server_first.txt", "Setup",
     "resized while the toolkit believed the restored size, the server named",
     [](const auto& S) { UserSizeStays(S, 459, 909, 1799055181501); }},
    // The user's size came with the restored window's first frame report:
    // the frame changed from the maximised one at that same moment.
    {"openbox_resize_as_frame_changes.txt", "Setup", "resized as the restored window's frame is first reported",
     [](const auto& S) { UserSizeStays(S, 459, 909); }},
    // The restore was reported with the maximised frame still; the refit's
    // step aside, asked for in that frame, came back with the normal one.
    {"openbox_restore_after_step_aside.txt", "Setup", "restored while the step aside comes back in the new frame",
     [](const auto& S) { RefitsTo(S, 1278, 999); }},
    {"fluxbox_maximise_in_two_steps.txt", "Setup", "maximised by fluxbox in two steps after the user's size",
     [](const auto& S) { LeavesTheMaximiseBe(S, 1280); }},
    // The restore was told while openbox still reported the maximised frame;
    // the refit asked for under that frame came back under the normal one.
    {"openbox_restore_old_margins.txt", "Setup", "restored while openbox still reported the maximised frame",
     [](const auto& S) { BackToNormal(S, Rect(0, 0, 1280, 1024)); }},
    {"fluxbox_support_resize.txt", "Technical Support", "placed beside the maximised window under fluxbox",
     ClearOfMenu},
    {"bare_server.txt", "Technical Support", "placed without a manager", ClearOfMenu},
    {"weston_popups_support.txt", "Load", "shown again on Weston", KeepsItsSize},
    {"weston_popups_support.txt", "Technical Support", "placed on Weston", LeftToTheCompositor},
};

TEST(WindowPlacement, RecordedSequences) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(std::string(c.File) + ": " + c.Window + " " + c.What);
    const TReplay r = ReplayFile(c.File);
    ASSERT_EQ(r.Error, "");
    ASSERT_TRUE(r.Windows.count(c.Window)) << "no window " << c.Window;
    c.Check(r.Windows.at(c.Window));
  }
}

TEST(WindowPlacement, RecordedLinesReadBackAsWritten) {
  for (const char* file :
       {"openbox_restore_resize.txt", "fluxbox_support_resize.txt", "fluxbox_resize_before_notice.txt",
        "fluxbox_resize_server_first.txt", "openbox_resize_as_frame_changes.txt",
        "openbox_restore_after_step_aside.txt", "bare_server.txt", "weston_popups_support.txt"}) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/placement/" + file);
    ASSERT_TRUE(in) << file;
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      const std::string event = line.substr(line.find(' ') + 1);
      const auto e = ParsePlacementEvent(event);
      ASSERT_TRUE(e) << line;
      EXPECT_EQ(FormatPlacementEvent(*e), event);
      ++lines;
    }
    EXPECT_GT(lines, 10) << file;
  }
  for (const char* bad : {"", "12", "12 fly", "12 frame margins=1,2,3", "12 frame created=2", "12 bounds why=later",
                          "12 frame sizes=1,2,3,4", "12 tick server=1,2", "x frame"})
    EXPECT_FALSE(ParsePlacementEvent(bad)) << bad;
}

// The restore's own report can still carry the maximised frame; the normal
// frame then comes with the user's first size, which must stay.
TEST(WindowPlacement, RestoreReportedWithTheOldFrame) {
  const std::string w = " sys=0 tool=0 created=1 visible=1 exposed=1 ";
  std::istringstream in(
      "# w1 Setup\n"
      "w1 100 show form=0,0,1280,1024 max=1 wm=0 area=0,0,1280,1024 main=0,0,0,0 menu=0,0,0,0 sys=0 tool=0 "
      "created=0 visible=0 exposed=0 normal=1 agrees=1 margins=0,0,0,0 client=0,0,1280,1024\n"
      "w1 105 state restored=0" +
      w +
      "normal=0 agrees=1 margins=0,0,0,0 client=0,0,1280,1024\n"
      "w1 106 frame" +
      w +
      "normal=0 agrees=1 margins=0,19,0,0 client=0,19,1280,1005\n"
      "w1 2000 state restored=1" +
      w +
      "normal=1 agrees=1 margins=0,19,0,0 client=0,19,1280,1005\n"
      "w1 2020 frame" +
      w +
      "normal=1 agrees=1 margins=1,20,1,5 client=1,20,459,909\n"
      "w1 2150 tick" +
      w +
      "normal=1 agrees=1 margins=1,20,1,5 client=1,20,459,909\n"
      "w1 2300 tick" +
      w + "normal=1 agrees=1 margins=1,20,1,5 client=1,20,459,909\n");
  const TReplay r = Replay(in);
  ASSERT_EQ(r.Error, "");
  UserSizeStays(r.Windows.at("Setup"), 459, 909);
}

// openbox makes a new frame 1 x 1 first; the toolkit measures it against the
// window inside and gives the place as 0,0 meanwhile. Neither that frame nor
// that place is taken.
TEST(WindowPlacement, OpenboxFirstFrameOfOnePixel) {
  std::istringstream in(
      "# w1 Load\n"
      "w1 100 show form=755,368,235,204 max=0 wm=0 area=0,0,1280,1024 main=0,0,1280,1024 menu=0,19,1280,19 sys=0 "
      "tool=1 created=0 visible=0 exposed=0 normal=1 agrees=1 margins=0,0,0,0 client=755,368,233,179\n"
      "w1 100 bounds why=showing form=755,368,235,204 sys=0 tool=1 created=0 visible=0 exposed=0 normal=1 agrees=1 "
      "margins=0,0,0,0 client=755,368,233,179\n"
      "w1 101 frame sys=0 tool=1 created=1 visible=1 exposed=0 normal=1 agrees=1 margins=0,0,-232,-178 "
      "client=0,0,233,179\n"
      "w1 103 frame sys=0 tool=1 created=1 visible=1 exposed=0 normal=1 agrees=1 margins=1,20,1,5 "
      "client=756,388,233,179\n");
  const TReplay r = Replay(in);
  ASSERT_EQ(r.Error, "");
  const auto& steps = r.Windows.at("Load");
  EXPECT_EQ(steps[2].Answer, TPlacementAnswer{}) << "the 1 x 1 frame was taken";
  for (TPoint p : Places(steps)) EXPECT_EQ(p, (TPoint{755, 368})) << "put at " << Show(p);
  EXPECT_TRUE(steps[3].Answer.NewFrame);
  EXPECT_EQ(steps[3].Answer.Form, TPlacementAnswer::TFormUpdate::None);
}

}  // namespace
