#pragma once

#include <exception>

// Hands an error or a question that arose on a worker thread to the user-interface thread, which
// shows it (a question's Yes runs its action there); the worker does not wait for the answer.
// Only VantrelExceptions are shown.
void ShowOnUserInterface(std::exception_ptr error);
// Shows it at once, on the user-interface thread.
void ShowNow(std::exception_ptr error);
