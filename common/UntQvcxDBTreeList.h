#pragma once
// TQvcxDBTreeList: a tree over the rows of a data set (in memory or a
// database table, common/DataSet.h) whose nodes carry a three-state mark:
// 0 not ticked, 1 ticked, 2 partly ticked. Each row is one node: KeyField
// is its key, ParentField the key of its parent; a row whose parent is
// RootValue (or names no row) is a top-level node. The columns show fields
// of the row (SetColumnas); the mark is the node's picture (16 x 16: an
// empty box, a black tick, a grey tick) in the first column.
//
// Two modes:
//   - bound, when ImageIndexFieldName names an integer field: the mark is
//     that field of the node's row, written through the data set (Edit, the
//     field, Post), so a data set that writes its posts to the database
//     (BeforePost) stores each mark as it changes;
//   - unbound, when it is empty: the mark lives in the node (0 at loading).
//
// A press exactly on a node's picture, or the space key while the data set
// is browsing, turns the focused node's mark over (InvertirMarca): ticked
// becomes unticked, unticked or partly ticked becomes ticked; every
// descendant takes the same mark and the ancestors are computed again from
// their children up to the top level. A double click does not expand a node.
// With MarcasHabilitadas false (a read-only screen) presses and the space
// key change nothing. A write that fails is shown with its message and the
// tree shows the data set's marks again.
//
// The tree follows its data set: it is built again when the data set opens,
// is reloaded or emptied, and cleared when it closes (not for the marks it
// writes itself). Screens call RecalcularMarcas after loading when the
// stored parents' marks may be stale (the users' rights, where only the
// leaves are stored faithfully).
//
// A chosen entry of a product tree is a node whose mark is 1 and that has
// no children: NodosMarcados(true) gives them.
#include "common/DataSet.h"

#include <QHash>
#include <QIcon>
#include <QTreeWidget>

#include <memory>
#include <vector>

class TQvcxDBTreeList : public QTreeWidget {
    Q_OBJECT
public:
    enum : int { kSinMarca = 0, kMarcado = 1, kParcial = 2 };

    // One column of the tree: a field of the row, its title and width (0:
    // as the header sizes it).
    struct TColumnaArbol {
        QString campo;
        QString titulo;
        int ancho = 0;
    };

    explicit TQvcxDBTreeList(QWidget* padre = nullptr);
    ~TQvcxDBTreeList() override;

    // ---- Settings, before the data set opens (or call Cargar after) -----------------------------
    void SetDataSet(datos::TDataSet* ds);
    datos::TDataSet* DataSet() const;
    QString KeyField;
    QString ParentField;
    QVariant RootValue = -1;
    QString ImageIndexFieldName;
    bool MarcasHabilitadas = true;
    // With no columns the tree shows the key.
    void SetColumnas(const std::vector<TColumnaArbol>& columnas);
    bool Enlazado() const { return !ImageIndexFieldName.isEmpty(); }

    // Builds the nodes from the data set's rows, in its order, keeping the
    // expanded nodes and the focused one (by key). Raises ErrorDatos for a
    // field name that the data set lacks.
    void Cargar();

    // ---- Nodes ----------------------------------------------------------------------------------
    QTreeWidgetItem* Nodo(const QVariant& clave) const;
    QVariant Clave(const QTreeWidgetItem* nodo) const;
    // A field of the node's row (read without moving the data set's cursor).
    QVariant Valor(const QTreeWidgetItem* nodo, const QString& campo) const;
    int Marca(const QTreeWidgetItem* nodo) const;
    // The nodes whose mark is 1, depth first; with soloHojas only those
    // without children.
    QList<QTreeWidgetItem*> NodosMarcados(bool soloHojas = false) const;

    // ---- Marks ----------------------------------------------------------------------------------
    // Turns the focused node's mark over and spreads it (see the top).
    // Raises what a write raised; the data set's position and controls are
    // given back either way.
    void InvertirMarca();
    // After loading: for each childless node, its parent's mark from its
    // children (one level, no climbing).
    void RecalcularMarcas();
    // The node's mark from its children's (all ticked 1; none ticked nor
    // partly ticked 0; else 2), stored; with subir, then its parent's, up to
    // the top level. cambiado is the child just changed (its mark is
    // already the node's own).
    void CalcularMarcaPadre(QTreeWidgetItem* nodo, QTreeWidgetItem* cambiado, bool subir);
    // Stores the node's mark: bound, in the row's mark field (1 stays 1, 0
    // stays 0, anything else is written as 2) with Edit and Post; unbound,
    // nothing beyond the node. Raises what the post raised (the edit is
    // cancelled).
    void GuardarMarca(QTreeWidgetItem* nodo);
    // The node's mark as given, its picture included, then GuardarMarca.
    void FijarMarca(QTreeWidgetItem* nodo, int marca);

    // Where a node's picture is drawn (what a press must hit), in viewport
    // coordinates.
    QRect RectanguloMarca(const QTreeWidgetItem* nodo) const;
    static QIcon ImagenMarca(int marca);

protected:
    void mousePressEvent(QMouseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    class Enlace;
    void MostrarMarca(QTreeWidgetItem* nodo, int marca);
    void InvertirMostrando();
    static QString Texto(const QVariant& v);

    std::unique_ptr<Enlace> enlace_;
    std::vector<TColumnaArbol> columnas_;
    QHash<QString, QTreeWidgetItem*> nodos_;
    bool escribiendo_ = false;
};
