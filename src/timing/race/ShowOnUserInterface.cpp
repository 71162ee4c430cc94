#include "timing/race/ShowOnUserInterface.h"

#include "runtime/VantrelException.h"
#include "runtime/VisualThread.h"

void ShowOnUserInterface(std::exception_ptr error) {
    VisualThread::Post([error] {
        try {
            std::rethrow_exception(error);
        } catch (const VantrelException& exception) {
            exception.Show();
        } catch (...) {
        }
    });
}
