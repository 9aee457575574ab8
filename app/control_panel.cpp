#include "app/control_panel.h"

#include "playback/playback_state.h"
#include "render/frame.h"
#include "render/scene.h"
#include "resources/resource_ids.h"

const char* const kControlPanelTemplate = "ColorScrDlg3";

namespace {

// Steps of the hidden zoom and pan buttons, single-precision like the view state.
const float kZoomStep = 0.2f;
const float kPanStep = 0.15f;

void RestartPlayback() {
  if (hRC == nullptr) return;  // nothing is ever drawn without a rendering context
  frameIndex = 0;
  RenderFrame();
}

// The zoom and pan commands rebuild the projection at once but draw nothing:
// the new view shows in the next frame.
void ChangeView(float* value, float step) {
  *value = *value + step;  // a float sum, rounded to single precision like the stored value
  if (hRC != nullptr) SetProjection();
}

void RunCommand(int id) {
  switch (id) {
    case IDC_REDRAW: RestartPlayback(); break;
    case IDC_PAUSE: paused = (paused == 0) ? 1 : 0; break;
    case IDC_ZOOM_IN: ChangeView(&zoom, -kZoomStep); break;
    case IDC_ZOOM_OUT: ChangeView(&zoom, kZoomStep); break;
    case IDC_PAN_MORE: ChangeView(&pan, kPanStep); break;
    case IDC_PAN_LESS: ChangeView(&pan, -kPanStep); break;
    default: break;
  }
}

}  // namespace

INT_PTR CALLBACK ControlDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_CLOSE:
      // Closing the panel only hides it; the main window plays on.
      EndDialog(hDlg, 0);
      break;
    case WM_COMMAND:
      RunCommand(LOWORD(wParam));
      break;
    default:
      break;
  }
  // FALSE for everything, WM_INITDIALOG included: no initial keyboard focus is set.
  return FALSE;
}
