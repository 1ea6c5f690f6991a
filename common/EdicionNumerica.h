#pragma once
// TEdicionNumerica: the edit of an amount (tender, withdrawals, part
// payments). While focused it holds the plain number and lets only the keys
// ValidarTeclaNumerica accepts through (by default 14 integer digits and 2
// decimals); unfocused it shows the value through a display mask of the
// suite's formatter (by default kMascaraImporte). With PermitirVacio it may
// also hold no value (shown empty, focused or not), as a prompt's field
// does before anything is typed.
#include "common/Formatos.h"
#include "common/Moneda.h"

#include <QLineEdit>

namespace datos {

class TEdicionNumerica : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdicionNumerica(QWidget* padre = nullptr);

    int DigitosEnteros() const { return enteros_; }
    void SetDigitosEnteros(int v) { enteros_ = v; }
    int Decimales() const { return decimales_; }
    void SetDecimales(int v);
    const QString& Mascara() const { return mascara_; }
    void SetMascara(const QString& m);

    // The value typed (0 for an empty edit or a lone "-").
    Moneda Valor() const;
    void SetValor(Moneda valor);

    bool PermitirVacio() const { return permitirVacio_; }
    void SetPermitirVacio(bool v) { permitirVacio_ = v; }
    // Nothing typed: the edit is empty while focused, or was left empty.
    bool Vacio() const;
    // No value (with PermitirVacio; else the value 0).
    void Vaciar();

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void focusInEvent(QFocusEvent* evento) override;
    void focusOutEvent(QFocusEvent* evento) override;

private:
    QString TextoPlano() const;
    void Mostrar();
    Moneda Leer(const QString& texto) const;

    int enteros_ = 14;
    int decimales_ = 2;
    QString mascara_ = kMascaraImporte;
    Moneda valor_;
    bool permitirVacio_ = false;
    bool vacio_ = false;
};

}  // namespace datos
