// Tools are modal windows shown through runModal, so tests can replace the
// blocking event loop with a script that acts on the window and ends it.
#pragma once

#include <functional>

class QDialog;

namespace platform {

using ModalRunner = std::function<int(QDialog&)>;

// Shows the dialog modally and answers its result (QDialog::exec, unless replaced).
int runModal(QDialog& dialog);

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
