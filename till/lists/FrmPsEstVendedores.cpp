/*
 * Shows the sellers in a grid whose layout outlives the dialog. The constructor hands the
 * cashier's code to the list, which builds the layout file's name from it; showing restores the
 * column state and the sort from that file, and done() writes them back whether or not a seller
 * was accepted. A change of order goes through the list first, and the mark in the grid's header
 * follows only if the list agreed.
 */
#include "till/lists/FrmPsEstVendedores.h"

#include "common/DBLista.h"
#include "ui_FrmPsEstVendedores.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QSettings>

namespace {
const QString kEstado = QStringLiteral("GrdVendedores/Estado");
const QString kOrden = QStringLiteral("GrdVendedores/Orden");
const QString kDescendente = QStringLiteral("GrdVendedores/Descendente");
}  // namespace

TFrmPsEstVendedores::TFrmPsEstVendedores(QWidget* padre, const QString& codigoCajero)
    : TFrmListaCaja(padre),
      ui_(std::make_unique<Ui::TFrmPsEstVendedores>()) {
    ui_->setupUi(this);
    lista_.CodigoCajero = codigoCajero;
    lista_.Abrir();
    datos::TDBLista* g = ui_->GrdVendedores;
    g->SetDataSet(&lista_.IBQyVendedores);
    g->SetColumnas({ColumnaLista("NOMBRECOMPLETO", "NOMBRE COMPLETO", 260),
                    ColumnaLista("CODIGO_BARRAS", "CODIGO BARRAS", 140), ColumnaLista("CODIGO", "CODIGO", 70)});
    g->MarcarOrden(QStringLiteral("NOMBRECOMPLETO"), true);
    connect(g, &QAbstractItemView::doubleClicked, this, [this] { EjecutarFuncion(12); });
    PrevisualizarTeclas(g);
}

TFrmPsEstVendedores::~TFrmPsEstVendedores() = default;

void TFrmPsEstVendedores::OrdenarVendedores(const QString& campo, bool descendente) {
    // A field the list refuses, such as an unknown name in the layout file, leaves rows and mark
    // as they were.
    if (!lista_.OrdenarVendedores(campo, descendente))
        return;
    ui_->GrdVendedores->MostrarOrden(campo, descendente);
}

void TFrmPsEstVendedores::showEvent(QShowEvent* evento) {
    TFrmListaCaja::showEvent(evento);
    // A Tag left at 1 by an earlier show would make function 12 report acceptance even on an empty
    // list.
    Tag = 0;
    RestaurarDisposicion();
    ui_->GrdVendedores->CancelarBusqueda();
    // After the restore, which may sort again: the cursor has to stand on the first row of the
    // final order.
    lista_.IBQyVendedores.First();
    ui_->GrdVendedores->setFocus();
}

bool TFrmPsEstVendedores::EjecutarFuncion(qint16 funcion) {
    switch (funcion) {
    case 3: OrdenarVendedores(QStringLiteral("CODIGO")); return true;
    case 4: OrdenarVendedores(QStringLiteral("NOMBRECOMPLETO")); return true;
    case 5: OrdenarVendedores(QStringLiteral("CODIGO_BARRAS")); return true;
    case 12:
        if (lista_.Aceptar())
            Tag = 1;
        done(Tag == 1 ? Accepted : Rejected);
        return true;
    case 14: done(Rejected); return true;
    default: return false;
    }
}

void TFrmPsEstVendedores::done(int resultado) {
    GuardarDisposicion();
    TFrmListaCaja::done(resultado);
}

// Column order and widths and the sort, per till and cashier; no other
// program reads these files.
void TFrmPsEstVendedores::RestaurarDisposicion() {
    const QString archivo = lista_.ArchivoDisposicion();
    if (!QFileInfo::exists(archivo))
        return;
    QSettings s(archivo, QSettings::IniFormat);
    ui_->GrdVendedores->horizontalHeader()->restoreState(s.value(kEstado).toByteArray());
    const QString orden = s.value(kOrden).toString();
    if (!orden.isEmpty())
        OrdenarVendedores(orden, s.value(kDescendente).toBool());
}

void TFrmPsEstVendedores::GuardarDisposicion() {
    QSettings s(lista_.ArchivoDisposicion(), QSettings::IniFormat);
    s.setValue(kEstado, ui_->GrdVendedores->horizontalHeader()->saveState());
    // The sort in force, including the descending default of Abrir when the cashier never chose
    // another.
    s.setValue(kOrden, lista_.CampoIndice);
    s.setValue(kDescendente, lista_.OrdenDescendente);
    s.sync();
}
