#include "backoffice/core/UntComponentesQuorvi.h"

#include "common/ClientDataSet.h"
#include "common/FncQuorvi.h"
#include "common/caja/ReglasClientes.h"
#include "printing/DisenadorFormatos.h"
#include "printing/UntPsDMImpresion.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

namespace {

class DibujoQvCombo : public QStyledItemDelegate {
public:
    explicit DibujoQvCombo(TQvComboBox& combo) : QStyledItemDelegate(&combo), combo_(combo) {}
    void paint(QPainter* pintor, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
        combo_.DibujarItem(*pintor, indice.row(), opcion.rect, opcion.state);
    }

private:
    TQvComboBox& combo_;
};

}  // namespace

TQvComboBox::TQvComboBox(QWidget* padre) : QComboBox(padre) { setItemDelegate(new DibujoQvCombo(*this)); }

void TQvComboBox::SetItemsLista(const QStringList& lista) {
    itemsLista_ = lista;
    update();
}

QStringList TQvComboBox::Items() const {
    QStringList valores;
    for (int i = 0; i < count(); ++i)
        valores << itemText(i);
    return valores;
}

void TQvComboBox::SetItems(const QStringList& valores) {
    clear();
    addItems(valores);
}

void TQvComboBox::DibujarItem(QPainter& pintor, int indice, const QRect& rect, QStyle::State estado) {
    if (OnDrawItem) {
        OnDrawItem(*this, indice, rect, estado);
        return;
    }
    const bool elegido = estado & QStyle::State_Selected;
    pintor.fillRect(rect, palette().color(elegido ? QPalette::Highlight : QPalette::Base));
    pintor.setPen(palette().color(elegido ? QPalette::HighlightedText : QPalette::Text));
    const QString texto = indice >= 0 && indice < itemsLista_.size() ? itemsLista_[indice] : QString();
    pintor.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, texto);
}

void TQvComboBox::paintEvent(QPaintEvent* evento) {
    if (itemsLista_.isEmpty() || OnDrawItem) {
        QComboBox::paintEvent(evento);
        return;
    }
    QStylePainter pintor(this);
    QStyleOptionComboBox opcion;
    initStyleOption(&opcion);
    const int i = currentIndex();
    opcion.currentText = i >= 0 && i < itemsLista_.size() ? itemsLista_[i] : QString();
    pintor.drawComplexControl(QStyle::CC_ComboBox, opcion);
    pintor.drawControl(QStyle::CE_ComboBoxLabel, opcion);
}

QWidget* AbrirDetalleCartilla(const std::function<QWidget*()>& crear, QWidget* padre, QWidget* grilla, int modo) {
    QWidget* detalle = crear();
    detalle->hide();
    detalle->setParent(padre, Qt::Widget);
    if (padre && padre->layout())
        padre->layout()->addWidget(detalle);
    if (grilla)
        grilla->setEnabled(false);
    FijarTag(detalle, modo);
    detalle->show();
    return detalle;
}

int TagDe(const QObject* forma) { return forma ? forma->property("Tag").toInt() : 0; }

void FijarTag(QObject* forma, int valor) { forma->setProperty("Tag", valor); }

void EjecutarMetodo(QObject* forma, const QString& metodo) {
    if (!forma)
        return;
    const QMetaObject* meta = forma->metaObject();
    const QByteArray firma = QMetaObject::normalizedSignature((metodo + QStringLiteral("()")).toLatin1().constData());
    const int indice = meta->indexOfMethod(firma.constData());
    if (indice < 0)
        return;
    const QMetaMethod m = meta->method(indice);
    if (m.methodType() == QMetaMethod::Slot || m.methodType() == QMetaMethod::Method)
        m.invoke(forma, Qt::DirectConnection);
}

void LlenarCombo(datos::TcxMaDBComboBox* combo, datos::TDataSet& lista, const QString& codigo, const QString& texto,
                 datos::TDataSet& tabla, const QString& campo) {
    QStringList valores, textos;
    for (int f = 0; f < lista.RecordCount(); ++f) {
        valores << lista.ValorRegistro(f, lista.IndiceCampo(codigo)).toString().trimmed();
        textos << lista.ValorRegistro(f, lista.IndiceCampo(texto)).toString().trimmed();
    }
    combo->Properties().SetItems(valores);
    combo->Properties().SetItemsLista(textos);
    combo->SetDataBinding(&tabla, campo);
}

void LlenarLista(datos::TcxMaDBComboBox* combo, const QStringList& valores, const QStringList& textos,
                 datos::TDataSet& tabla, const QString& campo) {
    combo->Properties().SetItems(valores);
    combo->Properties().SetItemsLista(textos);
    combo->SetDataBinding(&tabla, campo);
}

void LlenarClasesDocumento(datos::TcxMaDBComboBox* combo, datos::TDataSet& tabla, const QString& campo) {
    QStringList valores, textos;
    for (const TClaseDocumento& c : ClasesDocumento()) {
        valores << QString(c.Letra);
        textos << QString::fromUtf8(c.Texto);
    }
    LlenarLista(combo, valores, textos, tabla, campo);
}

void LlenarFormatos(datos::TcxMaDBComboBox* combo, datos::TDataSet& tabla, const QString& campo) {
    QStringList codigos, nombres;
    try {
        for (const impresion::EntradaFormato& f : impresion::ListaFormatos()) {
            codigos << QString::number(f.codigo);
            nombres << f.nombre.trimmed();
        }
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    LlenarLista(combo, codigos, nombres, tabla, campo);
}

void CerrarFormatos() {
    if (DMImpresion)
        DMImpresion->TblFormatos.Close();
}

namespace {

class FiltroSoloConFoco : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        switch (evento->type()) {
        case QEvent::FocusIn: porClic_ = static_cast<QFocusEvent*>(evento)->reason() == Qt::MouseFocusReason; break;
        case QEvent::FocusOut: porClic_ = false; break;
        case QEvent::MouseButtonPress:
            // The focus comes before the press: this press only gave it.
            if (porClic_) {
                porClic_ = false;
                return true;
            }
            break;
        default: break;
        }
        return QObject::eventFilter(objeto, evento);
    }

private:
    bool porClic_ = false;
};

}  // namespace

void DesplegarSoloConFoco(QComboBox* combo) { combo->installEventFilter(new FiltroSoloConFoco(combo)); }

TTablaBD& CiudadesPorNombre(TTransaccionPantalla& datos) {
    TTablaBD& ciudades = datos.Tabla(TTablaGlobal::Ciudad);
    if (!ciudades.Active()) {
        ciudades.SetIndexFieldNames(QStringLiteral("CIU_NOMBRE"));
        ciudades.Open();
    }
    return ciudades;
}

void LlenarRetenciones(TTablaBD& tabla, datos::TcxMaDBComboBox* retefuente, datos::TcxMaDBComboBox* reteiva,
                       datos::TcxMaDBComboBox* reteica) {
    datos::TClientDataSet impuestos;
    {
        fb::Query q(tabla.Base(), tabla.Transaccion(),
                    QStringLiteral("SELECT IMP_CODIGO, IMP_DESCRIPCION FROM IMPUESTOS"));
        q.ExecQuery();
        impuestos.CargarConsulta(q);
    }
    for (const auto& [combo, campo] :
         {std::pair{retefuente, "RETEFUENTE"}, std::pair{reteiva, "RETEIVA"}, std::pair{reteica, "RETEICA"}})
        LlenarCombo(combo, impuestos, QStringLiteral("IMP_CODIGO"), QStringLiteral("IMP_DESCRIPCION"), tabla,
                    QLatin1String(campo));
}

void AgregarMenuColumnas(QMenu& menu, QTableView& grilla) {
    const QAbstractItemModel* modelo = grilla.model();
    for (int c = 0; modelo && c < modelo->columnCount(); ++c) {
        QAction* a = menu.addAction(modelo->headerData(c, Qt::Horizontal).toString());
        a->setCheckable(true);
        a->setChecked(!grilla.isColumnHidden(c));
        QObject::connect(a, &QAction::toggled, &grilla, [&grilla, c](bool v) { grilla.setColumnHidden(c, !v); });
    }
}

void MenuColumnas(QTableView& grilla, const QPoint& punto) {
    QMenu menu(&grilla);
    AgregarMenuColumnas(menu, grilla);
    menu.exec(grilla.horizontalHeader()->mapToGlobal(punto));
}

void MostrarSinBorde(QWidget* pantalla) {
    auto* ventana = qobject_cast<QMdiSubWindow*>(pantalla->parentWidget());
    if (!ventana || pantalla->property("sinBorde").toBool())
        return;
    pantalla->setProperty("sinBorde", true);
    QTimer::singleShot(0, ventana, [ventana] {
        ventana->setWindowFlags(Qt::FramelessWindowHint);
        ventana->showMaximized();
    });
}
