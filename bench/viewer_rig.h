#pragma once
// The viewer's eye rig (head DCS, eye DCS, one view) on the benchmark board,
// with the viewer state reset, a keyboard without keys and no mouse.
#include "apps/soar/viewer_state.h"
#include "bench_session.h"
#include "lib/core/properties.h"
#include "lib/core/scene.h"
#include "lib/link/gex_host.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace bench_support {

class ViewerRig {
public:
    ViewerRig(int width, int height) : keyboard_scope_(keyboard_), mouse_scope_(mouse_) {
        soar::reset_viewer_state();
        soar::viewer().x_size = width;
        soar::viewer().y_size = height;
        head = gex_NewDCS();
        gex_DCS* left = gex_NewDCS();
        gex_AddDCSToDCS(head, left);
        eye = gex_NewView();
        gex_SetViewDCS(eye, left);
        gex_SetViewProjection(eye, -1.0f, -0.75f, 1.0f, 0.75f, 1.3f);
        gex_AddViewToScene(eye);
        gex_FLushView(eye);
        soar::viewer().eye = eye;
    }
    ~ViewerRig() { soar::reset_viewer_state(); }

    Session session;
    gex_DCS* head = nullptr;
    gex_VIEW* eye = nullptr;

private:
    platform::NoKeyboard keyboard_;
    platform::AbsentMouse mouse_;
    platform::ScopedKeyboard keyboard_scope_;
    platform::ScopedMouse mouse_scope_;
};

}  // namespace bench_support
