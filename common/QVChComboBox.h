#pragma once
// TQVChComboBox: a drop-down list whose rows carry a tick box (the query
// screens' store filter). Items() hold the values, ItemsLista the shown
// texts, index-parallel. Text() is the shown texts of the ticked rows in the
// order they were ticked, joined by ";"; ItemsMarcados() the ticked row
// indexes in ascending order. A click over the tick-box column of the open
// list, or the space key in it, toggles the current row; MarcasPermitidas
// limits how many rows clicks may tick (0 no limit; below 0 clicks change
// nothing). Clearing the rows keeps the ticks, the index list and Text().
// A row whose value or shown text is empty is taken out of the rows once the
// open list comes to draw it; ItemsLista and the ticks keep their entries
// by index, so the rows after it move up while their texts and ticks stay.
#include <QComboBox>
#include <QStringList>

#include <functional>
#include <vector>

class TQVChComboBox : public QComboBox {
    Q_OBJECT
public:
    enum Tecla : int { TeclaEnter = 1, FlechaDerecha = 2, FlechaAbajo = 4 };

    explicit TQVChComboBox(QWidget* padre = nullptr);

    // The values, one per row (the rows of the combo box).
    void SetItems(const QStringList& valores);
    QStringList Items() const;
    const QStringList& ItemsLista() const { return itemsLista_; }
    void SetItemsLista(const QStringList& lista);

    // Sets or clears the tick of row indice; OnClickCheck in every case.
    void MarcarItem(int indice, bool marcado);
    bool Marcado(int indice) const;
    const QStringList& ItemsMarcados() const { return marcados_; }
    int NumeroMarcados() const { return int(marcados_.size()); }
    int PrimerMarcado() const { return primero_; }
    int UltimoMarcado() const { return ultimo_; }

    const QString& Text() const { return texto_; }
    void SetText(const QString& texto);

    int MarcasPermitidas = 0;
    int Desplegar = FlechaAbajo;
    // Shown by the closed control, greyed, while no row is ticked.
    QString TextoSinMarcas;
    std::function<void(TQVChComboBox&, int indice)> OnClickCheck;
    std::function<void(TQVChComboBox&)> OnChange;

    // A click (or the space key) on row indice of the open list, under the
    // MarcasPermitidas rule.
    void ClickFila(int indice);
    // Takes out the rows whose value or shown text is empty (see the top).
    void QuitarFilasVacias();
    // The horizontal span of the tick box in the open list's rows.
    QRect CajaMarca(const QRect& fila) const;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;

private:
    void AjustarMarcas();
    QString TextoFila(int indice) const;

    QStringList itemsLista_;
    std::vector<bool> marcas_;
    QStringList marcados_;
    QString texto_;
    int primero_ = -1;
    int ultimo_ = -1;
};
