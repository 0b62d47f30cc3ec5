// Text through the script functions, against a reference picture.
#include "Draw_Fixture.h"
#include "Reference.h"

#include "graphics/Graphics_Text.h"

namespace {
class TextTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    // Text state is reset here and again in TearDown, so text settings left by one test cannot
    // reach the next.
    TextResetState();
  }
  void TearDown() override {
    TextResetState();
    // Text textures are freed before the base TearDown frees the rest.
    TextFreeTextures();
    DrawTest::TearDown();
  }
};

TEST_F(TextTest, TransformedWrappedAndGradientText) {
  CheckScene("text.png", [&] {
    Call("draw_set_color", {RValue(0xFFFFFF)});
    Call("draw_text_ext_transformed",
         {RValue(4.0), RValue(2.0), S("wrapped words here"), RValue(12.0), RValue(50.0), RValue(1.0), RValue(0.8),
          RValue(0.0)});
    Call("draw_text_ext_transformed",
         {RValue(60.0), RValue(68.0), S("up#two"), RValue(-1.0), RValue(-1.0), RValue(1.2), RValue(1.0), RValue(90.0)});
    // Alignment persists between calls, so it is set to 1 for this one text and back to 0 right
    // after.
    Call("draw_set_halign", {RValue(1.0)});
    Call("draw_text_color", {RValue(40.0), RValue(44.0), S("Colours"), RValue(0x0000FF), RValue(0xFF8000),
                             RValue(0xFFFF00), RValue(0x00FFFF), RValue(1.0)});
    Call("draw_set_halign", {RValue(0.0)});
    Call("draw_text_ext_transformed_color",
         {RValue(70.0), RValue(30.0), S("turn"), RValue(-1.0), RValue(-1.0), RValue(1.0), RValue(1.0), RValue(-30.0),
          RValue(0xFFFFFF), RValue(0xFFFFFF), RValue(0x00FF00), RValue(0x00FF00), RValue(0.8)});
  });
  EXPECT_TRUE(TakeShown().empty());
}
}  // namespace
