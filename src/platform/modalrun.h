// Tools are modal windows shown through runModal, so tests can replace the
// blocking event loop with a script that acts on the window and ends it.
#pragma once

#include <functional>

class QDialog;

namespace platform {

using ModalRunner = std::function<int(QDialog&)>;

// Shows the dialog modally, centred on the window it belongs to, and answers
// its result (QDialog::exec, unless replaced).
int runModal(QDialog& dialog);

// Moves the dialog so that it stands centred on its parent's window or, when
// it has none, on the active window, inside that window's screen; a dialog
// with no such window stays where it is.
void centreOnOwner(QDialog& dialog);

// Replaces the way dialogs are run for the lifetime of this object.
class ScopedModalRunner {
public:
    explicit ScopedModalRunner(ModalRunner runner);
    ~ScopedModalRunner();
    ScopedModalRunner(const ScopedModalRunner&) = delete;
    ScopedModalRunner& operator=(const ScopedModalRunner&) = delete;

private:
    ModalRunner previous_;
};

} // namespace platform
