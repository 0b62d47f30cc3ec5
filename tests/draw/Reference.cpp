/*
 * Runs a scene on a 96 x 72 area cleared to 0x402010, captures it and compares it with the named
 * picture under the source tree's tests/draw/reference; a failed capture stops before the
 * comparison.
 */
#include "Reference.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"

#include "tests/common/Reference_Image.h"

namespace {
std::string ReferencePath(const std::string& name) {
  return std::string(QUILLON_SOURCE_DIR) + "/tests/draw/reference/" + name;
}
}  // namespace

void CheckScene(const std::string& name, const std::function<void()>& draw) {
  Device().SetDrawSize(REF_W, REF_H);
  Device().SetViewport(0, 0, REF_W, REF_H);
  Device().SetProjection(0, 0, REF_W, REF_H, 0);
  ClearTarget(0x402010, 1);
  draw();
  TBitmap32 frame;
  ASSERT_TRUE(Device().CaptureScreen(0, 0, REF_W, REF_H, frame));
  CompareWithReference(frame, ReferencePath(name), name);
}
