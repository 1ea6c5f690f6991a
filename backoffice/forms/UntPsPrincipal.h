#pragma once
// TFrmPsPrincipal (global FrmPsPrincipal): the back office's main menu
// window, made by a good login as a maximised, borderless MDI child of the
// frame. For now it holds an empty menu tree: the user's options and the
// screen dispatcher come with the main window's own unit. Showing it hides
// the frame's login; closing it gives the login its placeholders back.
#include <QWidget>

#include <memory>

class TFrmPsInicio;

namespace Ui {
class TFrmPsPrincipal;
}

class TFrmPsPrincipal : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPsPrincipal(TFrmPsInicio* marco);
    ~TFrmPsPrincipal() override;

    // The menu tree: the frame's close ends the program when it is hidden
    // and logs out otherwise.
    bool ArbolVisible() const;
    void OcultarArbol();

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsPrincipal> ui_;
    TFrmPsInicio* marco_;
};

extern TFrmPsPrincipal* FrmPsPrincipal;
