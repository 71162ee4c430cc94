#pragma once

// Binds the runtime's hand-off to the Qt event loop: the calling thread (the GUI thread) becomes the
// user-interface thread, and every post queues one drain of the posted calls on its event loop.
class VisualThreadHandOff {
public:
    // On the GUI thread, once the application object exists. Calls posted before are drained soon.
    static void Bind();
    // Clears the wake hook; calls posted afterwards wait unrun. Before the screens go.
    static void Unbind();
};
