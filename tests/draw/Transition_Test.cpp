// Room transitions: the table of kinds, the steps, the capture around a room
// change, and the frames of built-in and script transitions.
#include "Draw_Fixture.h"
#include "Reference.h"

#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Code_Script.h"
#include "world/Instance_Class.h"

namespace {
// A stand-in extension function that records the calls a transition makes.
struct RCallLog {
  // One entry per call with its five argument values in order; with fail set, FakeCall sets an
  // error message and returns false.
  std::vector<std::vector<double>> calls;
  bool fail = false;
};
RCallLog g_log;

// Only "recorder" resolves, to id 7, whose argument count is 5; any other id gets -100.
int32_t FakeFind(const std::u16string& name) { return name == u"recorder" ? 7 : -1; }
int32_t FakeArgCount(int32_t id) { return id == 7 ? 5 : -100; }
// Checks what a transition call passes: the same instance as self and other, with i_id 0, and
// exactly five arguments, which the room-change test reads as old picture, new picture, width,
// height and fraction.
bool FakeCall(int32_t, CInstance* self, CInstance* other, int argc, RValue* args, RValue&) {
  EXPECT_EQ(self, other);
  EXPECT_EQ(self->i_id, 0);
  EXPECT_EQ(argc, 5);
  g_log.calls.push_back({args[0].val, args[1].val, args[2].val, args[3].val, args[4].val});
  if (g_log.fail) ErrorSetMessage(u"it broke");
  return !g_log.fail;
}

// SetUp clears scripts, installs FakeFind, FakeArgCount and FakeCall as extension hooks and resets
// the log and transition hooks; TearDown puts the default hooks back so no later test reaches
// these functions.
class TransitionTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    ScriptsClear();
    ExtensionHooks() = RExtensionHooks{FakeFind, FakeArgCount, FakeCall};
    g_log = RCallLog();
    TransitionHooks() = RTransitionHooks();
  }
  void TearDown() override {
    ExtensionHooks() = RExtensionHooks();
    TransitionHooks() = RTransitionHooks();
    ScriptsClear();
    DrawTest::TearDown();
  }

  // Compiles text with Create's second argument false, the form used here for statements, and runs
  // it on a local instance; the steps test passes true for the bare expression it reads back.
  static void RunCode(const char* text) {
    CCode code;
    code.Create(U16(text), false);
    ASSERT_TRUE(code.Compile());
    CInstance self;
    RValue value;
    ExecuteCodeReport(&self, &self, &code, value);
  }

  // The two pictures: the old room red with a white disc, the new one blue
  // with a yellow bar and a green corner.
  static int OldPicture(int w, int h) {
    int id = SurfaceCreate(w, h);
    SurfaceSetTarget(id);
    ClearTarget(0x2020C0, 1);
    DrawSetColour(0xFFFFFF);
    DrawCircle(w / 3.0, h / 2.0, h / 4.0, false);
    SurfaceResetTarget();
    return id;
  }
  static int NewPicture(int w, int h) {
    int id = SurfaceCreate(w, h);
    SurfaceSetTarget(id);
    ClearTarget(0xC04020, 1);
    DrawSetColour(0x00FFFF);
    DrawRectangle(w / 2.0, 4, w / 2.0 + 8, h - 5, false);
    DrawSetColour(0x00FF00);
    DrawRectangle(0, 0, 11, 11, false);
    SurfaceResetTarget();
    return id;
  }
};

// Kinds 1 and 21 exist without a define, 0 and 22 do not. A define with an unknown name returns 0
// and stores nothing; 21.6 rounds to 22, so the next define makes kind 22 exist.
TEST_F(TransitionTest, KindsExistWhenBuiltInOrDefined) {
  EXPECT_EQ(CallReal("transition_exists", {RValue(21.0)}), 1);
  EXPECT_EQ(CallReal("transition_exists", {RValue(1.0)}), 1);
  EXPECT_EQ(CallReal("transition_exists", {RValue(22.0)}), 0);
  EXPECT_EQ(CallReal("transition_exists", {RValue(0.0)}), 0);
  EXPECT_EQ(CallReal("transition_define", {RValue(22.0), S("no_such_function")}), 0);
  EXPECT_EQ(CallReal("transition_exists", {RValue(22.0)}), 0);
  EXPECT_EQ(CallReal("transition_define", {RValue(21.6), S("recorder")}), 1);
  EXPECT_EQ(CallReal("transition_exists", {RValue(22.0)}), 1);
  // Outside 1 to 999999 the name is accepted and nothing is stored.
  EXPECT_EQ(CallReal("transition_define", {RValue(0.0), S("recorder")}), 1);
  EXPECT_EQ(CallReal("transition_exists", {RValue(0.0)}), 0);
  EXPECT_EQ(CallReal("transition_define", {RValue(1000000.0), S("recorder")}), 1);
  EXPECT_EQ(CallReal("transition_exists", {RValue(1000000.0)}), 0);
  EXPECT_EQ(CallReal("transition_define", {RValue(999999.0), S("recorder")}), 1);
  EXPECT_EQ(CallReal("transition_exists", {RValue(999999.0)}), 1);
  // A built-in function's name is found too (calling it does nothing).
  EXPECT_EQ(CallReal("transition_define", {RValue(40.0), S("draw_clear")}), 1);
  EXPECT_EQ(CallReal("transition_exists", {RValue(40.0)}), 1);
}

// Assigning transition_steps from code keeps it at least 1, so 0 and -7 give 1, and rounds 2.6 to
// 3; a value set by TransitionSetSteps is read back by code unchanged.
TEST_F(TransitionTest, StepsAreAtLeastOne) {
  RunCode("transition_steps = 0");
  EXPECT_EQ(TransitionSteps(), 1);
  RunCode("transition_steps = -7");
  EXPECT_EQ(TransitionSteps(), 1);
  RunCode("transition_steps = 2.6");
  EXPECT_EQ(TransitionSteps(), 3);
  TransitionSetSteps(12);
  RunCode("global.seen = transition_steps");
  RValue seen;
  CCode code;
  code.Create(u"global.seen", true);
  ASSERT_TRUE(code.Compile());
  CInstance self;
  ExecuteCodeValue(&self, &self, &code, seen);
  EXPECT_EQ(seen.val, 12);
}

// Read and written by the hook lambdas, which capture nothing; 5 is the room request in place when
// the transition is prepared and must be back afterwards.
int g_request = 5;
int g_requestWhileDrawing = 0;

// Two steps give three calls with fractions 0, 0.5 and 1, each call's index divided by the step
// count.
TEST_F(TransitionTest, ARoomChangeCapturesBothPicturesAndPlaysStepsPlusOneFrames) {
  TransitionHooks().h_get_room_request = [] { return g_request; };
  TransitionHooks().h_set_room_request = [](int r) { g_request = r; };
  TransitionHooks().h_draw_room = [] {
    g_requestWhileDrawing = g_request;
    ClearTarget(0x0000FF, 1);  // the old room
  };
  ASSERT_EQ(CallReal("transition_define", {RValue(3.0), S("recorder")}), 1);
  TransitionSetSteps(2);
  // TransitionPrepare draws the old room through h_draw_room with the room request set to -1, then
  // restores 5, and leaves the target set to a new surface for the new room.
  TransitionPrepare(3);
  EXPECT_EQ(g_requestWhileDrawing, -1);  // draw events run although a change is pending
  EXPECT_EQ(g_request, 5);
  int target = SurfaceCurrentTarget();
  ASSERT_GE(target, 0);  // the new room draws onto the new picture
  ClearTarget(0x00FF00, 1);
  // The green clear went to that surface, so screen pixel (1, 1) still reads 0.
  EXPECT_EQ(Rgb(Frame().GetPixel(1, 1)), 0);  // not onto the screen

  TransitionShow();
  ASSERT_EQ(g_log.calls.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const std::vector<double>& c = g_log.calls[i];
    EXPECT_EQ(c[1], target);
    EXPECT_EQ(c[2], W);
    EXPECT_EQ(c[3], H);
    EXPECT_EQ(c[4], i * 0.5);  // fractions 0, 0.5 and 1
  }
  // The first argument is the old picture; after the last frame both pictures are freed and the
  // target is reset.
  int old = static_cast<int>(g_log.calls[0][0]);
  EXPECT_NE(old, target);
  EXPECT_FALSE(SurfaceExists(old));  // both freed
  EXPECT_FALSE(SurfaceExists(target));
  EXPECT_EQ(SurfaceCurrentTarget(), -1);
  EXPECT_TRUE(TakeShown().empty());

  // Without a transition nothing is captured and the frame is only presented.
  TransitionPrepare(0);
  EXPECT_EQ(SurfaceCurrentTarget(), -1);
  TransitionShow();
  EXPECT_EQ(g_log.calls.size(), 3u);
}

// One step gives two frames; each call fails and shows its own message, which starts with the
// function's name and a CR before the error text.
TEST_F(TransitionTest, AFailingScriptIsShownAndTheRemainingFramesStillRun) {
  ASSERT_EQ(CallReal("transition_define", {RValue(30.0), S("recorder")}), 1);
  g_log.fail = true;
  TransitionSetSteps(1);
  TransitionPrepare(30);
  TransitionShow();
  EXPECT_EQ(g_log.calls.size(), 2u);
  std::vector<std::u16string> shown = TakeShown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], u"ERROR in transition function recorder\rit broke");
}

TEST_F(TransitionTest, MiddleFramesOfBuiltInKinds) {
  int a = OldPicture(REF_W, REF_H), b = NewPicture(REF_W, REF_H);
  // TransitionDrawFrame draws a single frame at a chosen fraction; CheckScene compares each frame
  // with its reference image.
  TransitionSetSteps(2);
  // Kind 5 at 0.5: the centred rectangle (24, 18, 48, 36) of B.
  CheckScene("transition5.png", [&] { TransitionDrawFrame(5, a, b, REF_W, REF_H, 0.5); });
  TBitmap32 f;
  Device().CaptureScreen(0, 0, REF_W, REF_H, f);
  // At 0.5 the centred rectangle is 48 by 36 from (24, 18), so (71, 53) is its last pixel, and the
  // pixel just outside each of these two corners shows the old picture.
  EXPECT_TRUE(Near(f.GetPixel(24, 18), 0xC04020));
  EXPECT_TRUE(Near(f.GetPixel(23, 18), 0x2020C0));
  EXPECT_TRUE(Near(f.GetPixel(71, 53), 0xC04020));
  EXPECT_TRUE(Near(f.GetPixel(72, 53), 0x2020C0));
  TransitionSetSteps(8);
  CheckScene("transition12.png", [&] { TransitionDrawFrame(12, a, b, REF_W, REF_H, 0.5); });
  CheckScene("transition12late.png", [&] { TransitionDrawFrame(12, a, b, REF_W, REF_H, 0.75); });
  CheckScene("transition18.png", [&] { TransitionDrawFrame(18, a, b, REF_W, REF_H, 0.5); });
  CheckScene("transition21.png", [&] { TransitionDrawFrame(21, a, b, REF_W, REF_H, 0.25); });
}

// trans_zoom draws the old picture at the origin, the new one scaled by the fraction from a
// quarter of the width and height, and a bar along the bottom as wide as that fraction of the
// width.
TEST_F(TransitionTest, AScriptDrawsItsOwnFrames) {
  auto script = std::make_unique<CScript>();
  script->s_text =
      u"draw_surface(argument0, 0, 0);\n"
      u"draw_surface_ext(argument1, argument2 / 4, argument3 / 4, argument4, argument4, 0, 16777215, 1);\n"
      u"draw_set_color(65535);\n"
      u"draw_rectangle(0, argument3 - 4, argument2 * argument4, argument3 - 1, false);\n";
  ScriptAdd(u"trans_zoom", std::move(script));
  ASSERT_TRUE(ScriptsCompileAll());
  ASSERT_EQ(CallReal("transition_define", {RValue(3.0), S("trans_zoom")}), 1);  // over the built-in kind 3
  int a = OldPicture(REF_W, REF_H), b = NewPicture(REF_W, REF_H);
  CheckScene("transition_script.png", [&] { TransitionDrawFrame(3, a, b, REF_W, REF_H, 0.5); });
  EXPECT_TRUE(TakeShown().empty());
}
}  // namespace
