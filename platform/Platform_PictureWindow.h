#pragma once
// A borderless window of its own that shows one picture, such as the loading
// display before the game window exists. It draws in software, so it needs no
// OpenGL context.
#include <optional>

#include "data/BM32_Bitmap.h"

// Destroy it explicitly: at process exit the video layer may already be gone.
class CPictureWindow {
 public:
  // Hidden at first. With a see-through colour, pixels of that colour are
  // left out of the window where the window system can shape windows.
  bool Create(int x, int y, int w, int h, std::optional<TColor32> seeThrough);
  void Destroy();
  bool Exists() const { return p_window != nullptr; }

  // 0 (invisible) to 1 (opaque), where the window system supports it.
  void SetOpacity(double opacity);
  // Shows the picture (drawn from the top-left corner) and the window, with
  // the busy cursor over it.
  void Show(const TBitmap32& picture);
  void Hide();
  bool Visible() const { return p_visible; }

 private:
  void* p_window = nullptr;  // SDL_Window
  void* p_cursor = nullptr;  // SDL_Cursor
  bool p_shaped = false;
  bool p_visible = false;
  std::optional<TColor32> p_seeThrough;
};

// Size of the desktop the windows are centred on; false without video.
bool PlatformScreenSize(int& w, int& h);
