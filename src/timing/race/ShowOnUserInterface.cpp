/*
 * Carries an error between threads as an exception_ptr, whose copy in the posted lambda keeps the
 * exception alive until shown.
 */
#include "timing/race/ShowOnUserInterface.h"

#include "runtime/errors/VantrelException.h"
#include "runtime/threads/VisualThread.h"

void ShowOnUserInterface(std::exception_ptr error) {
    VisualThread::Post([error] { ShowNow(error); });
}

void ShowNow(std::exception_ptr error) {
    try {
        // Rethrowing recovers the type; the pointer must not be null.
        std::rethrow_exception(error);
    } catch (const VantrelException& exception) {
        exception.Show();
    } catch (...) {
    }
}
