#pragma once
// TcxMaDBComboBox: a fixed-list combo box bound to a field that stores one
// list of values (Items) and shows, in its drop-down list, a parallel list of
// texts (ItemsLista): the customer's sex stores M and F and lists
// "Masculino" and "Femenino". The edit part shows the stored value, as the
// base combo does, unless the combo is set to show the texts.
#include "common/DataSet.h"

#include <QComboBox>
#include <QStringList>

#include <memory>

namespace datos {

class TcxMaDBComboBox;

class TcxMaComboBoxProperties {
public:
    const QStringList& Items() const { return items_; }
    void SetItems(const QStringList& items);
    // Assigned as a whole (copied).
    const QStringList& ItemsLista() const { return itemsLista_; }
    void SetItemsLista(const QStringList& lista);
    // Only listed values can be chosen.
    bool ListaFija() const { return true; }
    // A look-up that shows a name (a unit, a layout, a city, a rounding): the
    // entries and the edit part show the ItemsLista texts instead of the
    // values (a value past the end of ItemsLista shows itself); the field
    // still stores the value.
    bool MostrarTextoLista() const { return mostrarTexto_; }
    void SetMostrarTextoLista(bool v);
    // The text drawn for the value at an index: ItemsLista's, or empty when
    // ItemsLista is shorter.
    QString TextoLista(int indice) const;

private:
    friend class TcxMaDBComboBox;
    TcxMaDBComboBox* combo_ = nullptr;
    QStringList items_;
    QStringList itemsLista_;
    bool mostrarTexto_ = false;
};

class TcxMaDBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TcxMaDBComboBox(QWidget* padre = nullptr);
    ~TcxMaDBComboBox() override;

    TcxMaComboBoxProperties& Properties() { return propiedades_; }
    const TcxMaComboBoxProperties& Properties() const { return propiedades_; }

    // The field whose value the combo shows and writes.
    void SetDataBinding(TDataSet* ds, const QString& campo);
    TField* Campo() const;
    // The value at the chosen index (empty for none).
    QString Valor() const;
    // The same as Properties().SetMostrarTextoLista.
    bool MostrarTextoLista() const { return propiedades_.MostrarTextoLista(); }
    void SetMostrarTextoLista(bool v) { propiedades_.SetMostrarTextoLista(v); }

private:
    class Enlace;
    friend class TcxMaComboBoxProperties;
    void Llenar();
    void MostrarCampo();
    void Elegido(int indice);

    TcxMaComboBoxProperties propiedades_;
    std::unique_ptr<Enlace> enlace_;
    QString campo_;
    bool mostrando_ = false;
};

}  // namespace datos
