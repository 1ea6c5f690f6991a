#pragma once
// TVistaTarjetas: a card view over an item model. Every row of the model is
// one card, 290 pixels wide, and every column one row of the cards: its
// caption beside its value (the display text), in the row's display style
// (TEstiloCampo: font, text and background colour) and alignments. The user
// may hide card rows (CambiarFila), move the focused one up or down
// (Ctrl+Up, Ctrl+Down, or MoverFila) and focus a row of a card with the
// mouse or the arrow keys; the cards are read-only. Cards flow left to
// right and wrap at the view's width; with no card the view reads
// TextoVacio in its middle.
//
// The grid export and printing reach it as a grid: its model, and its
// visible card rows in their order as the columns (the property
// "columnasVisibles", read by OrigenDeGrilla).
#include <QAbstractItemView>
#include <QColor>
#include <QFont>

#include <vector>

// A display style of the card rows, named (objectName) as the saved
// layouts name it; a change is announced with Cambiar().
class TEstiloCampo : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QFont Fuente;
    QColor ColorTexto = Qt::black;  // invalid: the view's
    QColor ColorFondo;              // invalid: none
    void Cambiar() { emit cambiado(); }

signals:
    void cambiado();
};

class TVistaTarjetas : public QAbstractItemView {
    Q_OBJECT
    Q_PROPERTY(QList<int> columnasVisibles READ FilasVisibles)
public:
    static constexpr int kAnchoTarjeta = 290;

    // One card row (one column of the model).
    struct TFilaTarjeta {
        QString campo;  // the field it shows (the saved layouts name rows by it)
        QString titulo;
        bool mostrarTitulo = true;
        Qt::Alignment alineacionTitulo = Qt::AlignLeft;
        Qt::Alignment alineacion = Qt::AlignLeft;
        bool visible = true;
        // False: a row the user can neither show nor hide.
        bool personalizable = true;
        int tag = 0;
        TEstiloCampo* estilo = nullptr;  // null: the view's font and colours
    };

    explicit TVistaTarjetas(QWidget* padre = nullptr);

    // One row per column of the model, in its order (also the first display
    // order).
    void SetFilas(const std::vector<TFilaTarjeta>& filas);
    int Filas() const { return int(filas_.size()); }
    const TFilaTarjeta& Fila(int columna) const { return filas_[size_t(columna)]; }
    void CambiarFila(int columna, const TFilaTarjeta& fila);
    // Every row's column in display order; SetOrden takes such a list (the
    // columns it leaves out follow in their current order).
    QList<int> Orden() const { return orden_; }
    void SetOrden(const QList<int>& orden);
    // The row of columna to place lugar of the display order.
    void MoverFila(int columna, int lugar);
    // The visible rows' columns in display order.
    QList<int> FilasVisibles() const;
    // The focused card row's column (-1: none) and the focus put on one.
    int FilaEnfocada() const { return enfocada_; }
    void EnfocarFila(int columna);

    QString TextoVacio;

    // A card's height (every card has the same rows) and one row's.
    int AltoTarjeta() const;
    int AltoFila(int columna) const;
    // Card fila of the model drawn at origen, 290 wide, with or without the
    // shadow and focus of the screen.
    void DibujarTarjeta(QPainter& pintor, int fila, const QPoint& origen, bool pantalla) const;

    // ---- QAbstractItemView ------------------------------------------------------------------------
    QRect visualRect(const QModelIndex& indice) const override;
    void scrollTo(const QModelIndex& indice, ScrollHint sugerencia = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& punto) const override;
    void setModel(QAbstractItemModel* modelo) override;
    void reset() override;

signals:
    void filaEnfocadaCambiada(int columna);

protected:
    QModelIndex moveCursor(CursorAction accion, Qt::KeyboardModifiers modificadores) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& indice) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags banderas) override;
    QRegion visualRegionForSelection(const QItemSelection& seleccion) const override;
    void currentChanged(const QModelIndex& actual, const QModelIndex& anterior) override;
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void updateGeometries() override;

private:
    int Columnas() const;
    int Tarjetas() const;
    QRect RectTarjeta(int fila) const;  // in the content's coordinates
    int AnchoTitulos() const;
    QFont FuenteDe(int columna) const;
    void Cambio();

    std::vector<TFilaTarjeta> filas_;
    QList<int> orden_;
    int enfocada_ = -1;
};
