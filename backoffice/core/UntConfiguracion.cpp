#include "backoffice/core/UntConfiguracion.h"

#include "backoffice/core/UntGuardar.h"
#include "backoffice/core/UntPsInicio.h"
#include "backoffice/reports/ModeloConsulta.h"
#include "common/FncQuorvi.h"
#include "common/ModeloDataSet.h"
#include "common/RutasRegistro.h"
#include "common/VistaTarjetas.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTreeView>

#include <functional>

#include "platform/CursorEspera.h"
#include "ui_UntConfiguracion.h"

TFrmConfiguracion* FrmConfiguracion = nullptr;

namespace {

int gUsuario = 0;
int gOpcion = 0;

using vistas::TArchivoVistas;
using vistas::TSeccionVista;

const QString kPropiedadesColumnas = QStringLiteral("propiedadesColumnas");
// The view's options kept as its dynamic properties, with their defaults.
const QList<QPair<QString, bool>> kOpcionesVista = {{QStringLiteral("OptionsView.Footer"), false},
                                                    {QStringLiteral("OptionsView.GroupByBox"), false},
                                                    {QStringLiteral("OptionsView.GroupFooters"), false}};
// The filter bar's published properties, with their defaults.
const QList<QPair<QString, QString>> kFilterBox = {{QStringLiteral("CustomizeDialog"), QStringLiteral("True")},
                                                   {QStringLiteral("MRUItemsList"), QStringLiteral("True")},
                                                   {QStringLiteral("MRUItemsListCount"), QStringLiteral("10")},
                                                   {QStringLiteral("Position"), QStringLiteral("fpBottom")},
                                                   {QStringLiteral("Visible"), QStringLiteral("fvNonEmpty")}};
// A column's stored properties that are not the header's, with their defaults.
const QList<QPair<QString, QVariant>> kExtrasColumna = {
    {QStringLiteral("Hidden"), QStringLiteral("False")},
    {QStringLiteral("GroupIndex"), -1},
    {QStringLiteral("Summary.FooterKind"), QStringLiteral("skNone")},
    {QStringLiteral("Summary.GroupFooterKind"), QStringLiteral("skNone")}};

QString Seccion(const QString& ruta, const QString& clase) { return ruta + QStringLiteral(": ") + clase; }

// The data-set model behind a view (directly or through one proxy).
const datos::TModeloDataSet* ModeloDe(const QAbstractItemView* vista) {
    QAbstractItemModel* m = vista->model();
    if (auto* proxy = qobject_cast<QSortFilterProxyModel*>(m))
        m = proxy->sourceModel();
    return qobject_cast<const datos::TModeloDataSet*>(m);
}

// The query grids' model of groups (a tree view over TModeloConsulta).
const TModeloConsulta* ModeloConsultaDe(const QAbstractItemView* vista) {
    return qobject_cast<const TModeloConsulta*>(vista->model());
}

// A view this store keeps: a table over a data set, or a query grid.
bool Registrable(const QAbstractItemView* vista) {
    return (qobject_cast<const QTableView*>(vista) && ModeloDe(vista)) ||
           (qobject_cast<const QTreeView*>(vista) && ModeloConsultaDe(vista));
}

QStringList CamposDe(const QAbstractItemView* vista) {
    QStringList campos;
    if (const datos::TModeloDataSet* m = ModeloDe(vista))
        for (const datos::TColumna& c : m->Columnas())
            campos << c.FieldName;
    else if (const TModeloConsulta* m = ModeloConsultaDe(vista))
        for (const TColumnaConsulta& c : m->Columnas())
            campos << c.Campo;
    return campos;
}

// What tables and trees both have, under their own names.
QHeaderView* Encabezado(const QAbstractItemView* vista) {
    if (auto* t = qobject_cast<const QTableView*>(vista))
        return t->horizontalHeader();
    return qobject_cast<const QTreeView*>(vista)->header();
}
bool ColumnaOculta(const QAbstractItemView* vista, int logico) { return Encabezado(vista)->isSectionHidden(logico); }
void OcultarColumna(QAbstractItemView* vista, int logico, bool oculta) {
    if (auto* t = qobject_cast<QTableView*>(vista))
        t->setColumnHidden(logico, oculta);
    else
        qobject_cast<QTreeView*>(vista)->setColumnHidden(logico, oculta);
}
void Ordenar(QAbstractItemView* vista, int logico, Qt::SortOrder orden) {
    auto* t = qobject_cast<QTableView*>(vista);
    auto* a = qobject_cast<QTreeView*>(vista);
    if ((t && t->isSortingEnabled()) || (a && a->isSortingEnabled())) {
        if (t)
            t->sortByColumn(logico, orden);
        else
            a->sortByColumn(logico, orden);
    } else {
        Encabezado(vista)->setSortIndicator(logico, orden);
    }
}

QString NombreColumna(const QAbstractItemView* vista, const QString& campo) { return vista->objectName() + campo; }

// Writes a value read back as the stored text form.
QString ComoValor(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool: return vistas::ValorBooleano(v.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong: return vistas::ValorEntero(v.toLongLong());
    case QMetaType::Double: return vistas::ValorReal(v.toDouble());
    default: return vistas::ValorTexto(v.toString());
    }
}

// A data-bound table view: its options and filter bar, and the places of
// its columns (set here in one go, so each lands where it was).
class TElementoTabla : public vistas::TElementoAlmacen {
public:
    explicit TElementoTabla(QAbstractItemView* vista) : vista_(vista) {}
    QObject* Componente() const override { return vista_; }

    void Guardar(std::vector<TSeccionVista>& secciones) const override {
        TSeccionVista s{Seccion(vista_->objectName(), QString::fromUtf16(vistas::kClaseElementoAlmacen)), {}};
        for (const auto& [ruta, defecto] : kOpcionesVista) {
            const QVariant v = vista_->property(ruta.toLatin1().constData());
            s.Agregar(ruta, vistas::ValorBooleano(v.isValid() ? v.toBool() : defecto));
        }
        secciones.push_back(s);
        TSeccionVista filtro{
            Seccion(vista_->objectName() + QStringLiteral("/FilterBox"), QStringLiteral("TcxGridFilterBox")), {}};
        for (const auto& [propiedad, defecto] : kFilterBox) {
            const QVariant v = vista_->property(("FilterBox." + propiedad.toLatin1()).constData());
            filtro.Agregar(propiedad, ComoValor(v.isValid() ? v : vistas::LeerValor(defecto)));
        }
        // Unquoted defaults are numbers; the others are identifiers.
        for (auto& [clave, valor] : filtro.lineas)
            if (!valor.startsWith(u'"') && vistas::LeerValor(valor).typeId() == QMetaType::QString)
                valor = vistas::ValorTexto(valor);
        secciones.push_back(filtro);
    }

    void Cargar(const TArchivoVistas& archivo) override {
        if (const TSeccionVista* s = archivo.Seccion(vista_->objectName())) {
            for (const auto& [ruta, defecto] : kOpcionesVista) {
                const QVariant v = s->Valor(ruta);
                if (v.isValid())
                    vista_->setProperty(ruta.toLatin1().constData(), vistas::EsVerdadero(v));
            }
        }
        if (const TSeccionVista* f = archivo.Seccion(vista_->objectName() + QStringLiteral("/FilterBox")))
            for (const auto& [propiedad, defecto] : kFilterBox) {
                const QVariant v = f->Valor(propiedad);
                if (v.isValid())
                    vista_->setProperty(("FilterBox." + propiedad.toLatin1()).constData(), v);
            }
        // The columns' places, lowest first: moving one only shifts the
        // columns not placed yet.
        const QStringList campos = CamposDe(vista_);
        QList<QPair<qint64, int>> lugares;
        bool conSeccion = false;
        for (int i = 0; i < campos.size(); ++i) {
            const TSeccionVista* c = archivo.Seccion(NombreColumna(vista_, campos[i]));
            if (!c)
                continue;
            conSeccion = true;
            const QVariant p = c->Valor(QStringLiteral("Position"));
            if (p.typeId() == QMetaType::LongLong)
                lugares.append({p.toLongLong(), i});
        }
        std::sort(lugares.begin(), lugares.end());
        QHeaderView* h = Encabezado(vista_);
        for (const auto& [lugar, logico] : lugares)
            if (lugar >= 0 && lugar < h->count())
                h->moveSection(h->visualIndex(logico), int(lugar));
        // The columns set the sort again; one without a sort leaves none.
        if (conSeccion)
            h->setSortIndicator(-1, Qt::AscendingOrder);
    }

private:
    QAbstractItemView* vista_;
};

// One column of a data-bound table view, named <view><FIELD>.
class TElementoColumna : public vistas::TElementoAlmacen {
public:
    TElementoColumna(QAbstractItemView* vista, QString campo) : vista_(vista), campo_(std::move(campo)) {}
    QObject* Componente() const override { return vista_; }

    void Guardar(std::vector<TSeccionVista>& secciones) const override {
        const int logico = Logico();
        if (logico < 0)
            return;
        const QHeaderView* h = Encabezado(vista_);
        const QVariantMap extras = Extras();
        TSeccionVista s{Seccion(NombreColumna(vista_, campo_), QString::fromUtf16(vistas::kClaseElementoAlmacen)), {}};
        const auto extra = [&](const QString& ruta, const QVariant& defecto) {
            const QVariant v = extras.value(ruta, defecto);
            s.Agregar(ruta, v.typeId() == QMetaType::QString ? vistas::ValorTexto(v.toString()) : ComoValor(v));
        };
        extra(QStringLiteral("Hidden"), QStringLiteral("False"));
        extra(QStringLiteral("GroupIndex"), -1);
        s.Agregar(QStringLiteral("Position"), vistas::ValorEntero(h->visualIndex(logico)));
        const bool ordenada = h->isSortIndicatorShown() && h->sortIndicatorSection() == logico;
        s.Agregar(QStringLiteral("SortIndex"), vistas::ValorEntero(ordenada ? 0 : -1));
        s.Agregar(QStringLiteral("SortOrder"),
                  vistas::ValorTexto(!ordenada                                       ? QStringLiteral("soNone")
                                     : h->sortIndicatorOrder() == Qt::AscendingOrder ? QStringLiteral("soAscending")
                                                                                     : QStringLiteral("soDescending")));
        extra(QStringLiteral("Summary.FooterKind"), QStringLiteral("skNone"));
        extra(QStringLiteral("Summary.GroupFooterKind"), QStringLiteral("skNone"));
        s.Agregar(QStringLiteral("Visible"), vistas::ValorBooleano(!ColumnaOculta(vista_, logico)));
        secciones.push_back(s);
    }

    void Cargar(const TArchivoVistas& archivo) override {
        const int logico = Logico();
        const TSeccionVista* s = archivo.Seccion(NombreColumna(vista_, campo_));
        if (logico < 0 || !s)
            return;
        QVariantMap extras = Extras();
        for (const auto& [ruta, defecto] : kExtrasColumna) {
            const QVariant v = s->Valor(ruta);
            if (v.isValid())
                extras.insert(ruta, v);
        }
        QVariantMap todas = vista_->property(kPropiedadesColumnas.toLatin1().constData()).toMap();
        todas.insert(campo_, extras);
        vista_->setProperty(kPropiedadesColumnas.toLatin1().constData(), todas);

        const QVariant visible = s->Valor(QStringLiteral("Visible"));
        if (visible.isValid())
            OcultarColumna(vista_, logico, !vistas::EsVerdadero(visible));
        const QVariant indice = s->Valor(QStringLiteral("SortIndex"));
        const QString orden = s->Valor(QStringLiteral("SortOrder")).toString();
        if (indice.typeId() == QMetaType::LongLong && indice.toLongLong() == 0 &&
            (orden == QStringLiteral("soAscending") || orden == QStringLiteral("soDescending"))) {
            const Qt::SortOrder o = orden == QStringLiteral("soAscending") ? Qt::AscendingOrder : Qt::DescendingOrder;
            Encabezado(vista_)->setSortIndicatorShown(true);
            Ordenar(vista_, logico, o);
        }
    }

private:
    int Logico() const { return int(CamposDe(vista_).indexOf(campo_)); }
    QVariantMap Extras() const {
        return vista_->property(kPropiedadesColumnas.toLatin1().constData()).toMap().value(campo_).toMap();
    }

    QAbstractItemView* vista_;
    QString campo_;
};

// The alignments as the stored layouts name them.
QString NombreAlineacion(Qt::Alignment a) {
    return a & Qt::AlignHCenter ? QStringLiteral("taCenter")
           : a & Qt::AlignRight ? QStringLiteral("taRightJustify")
                                : QStringLiteral("taLeftJustify");
}
Qt::Alignment AlineacionDe(const QVariant& v, Qt::Alignment actual) {
    const QString t = v.toString();
    if (t == QStringLiteral("taCenter"))
        return Qt::AlignHCenter;
    if (t == QStringLiteral("taRightJustify"))
        return Qt::AlignRight;
    if (t == QStringLiteral("taLeftJustify"))
        return Qt::AlignLeft;
    return actual;
}

// A card view: for each card row, named <view><FIELD>, its caption, whether
// the caption shows, both alignments, its place and its visibility.
class TElementoTarjetas : public vistas::TElementoAlmacen {
public:
    explicit TElementoTarjetas(TVistaTarjetas* vista) : vista_(vista) {}
    QObject* Componente() const override { return vista_; }

    void Guardar(std::vector<TSeccionVista>& secciones) const override {
        secciones.push_back({Seccion(vista_->objectName(), QString::fromUtf16(vistas::kClaseElementoAlmacen)), {}});
        const QList<int> orden = vista_->Orden();
        for (int c = 0; c < vista_->Filas(); ++c) {
            const TVistaTarjetas::TFilaTarjeta& f = vista_->Fila(c);
            TSeccionVista s{Seccion(vista_->objectName() + f.campo, QString::fromUtf16(vistas::kClaseElementoAlmacen)),
                            {}};
            s.Agregar(QStringLiteral("Caption"), vistas::ValorTexto(f.titulo));
            s.Agregar(QStringLiteral("CaptionAlignmentHorz"), vistas::ValorTexto(NombreAlineacion(f.alineacionTitulo)));
            s.Agregar(QStringLiteral("Options.ShowCaption"), vistas::ValorBooleano(f.mostrarTitulo));
            s.Agregar(QStringLiteral("Position"), vistas::ValorEntero(orden.indexOf(c)));
            s.Agregar(QStringLiteral("Properties.Alignment.Horz"), vistas::ValorTexto(NombreAlineacion(f.alineacion)));
            s.Agregar(QStringLiteral("Visible"), vistas::ValorBooleano(f.visible));
            secciones.push_back(s);
        }
    }

    void Cargar(const TArchivoVistas& archivo) override {
        QList<QPair<qint64, int>> lugares;
        for (int c = 0; c < vista_->Filas(); ++c) {
            TVistaTarjetas::TFilaTarjeta f = vista_->Fila(c);
            const TSeccionVista* s = archivo.Seccion(vista_->objectName() + f.campo);
            if (!s)
                continue;
            if (const QVariant v = s->Valor(QStringLiteral("Caption")); v.isValid())
                f.titulo = v.toString();
            f.alineacionTitulo = AlineacionDe(s->Valor(QStringLiteral("CaptionAlignmentHorz")), f.alineacionTitulo);
            if (const QVariant v = s->Valor(QStringLiteral("Options.ShowCaption")); v.isValid())
                f.mostrarTitulo = vistas::EsVerdadero(v);
            f.alineacion = AlineacionDe(s->Valor(QStringLiteral("Properties.Alignment.Horz")), f.alineacion);
            // A row the user may not show or hide keeps its visibility.
            if (const QVariant v = s->Valor(QStringLiteral("Visible")); v.isValid() && f.personalizable)
                f.visible = vistas::EsVerdadero(v);
            if (const QVariant p = s->Valor(QStringLiteral("Position")); p.typeId() == QMetaType::LongLong)
                lugares.append({p.toLongLong(), c});
            vista_->CambiarFila(c, f);
        }
        std::sort(lugares.begin(), lugares.end());
        QList<int> orden;
        for (const auto& [lugar, c] : lugares)
            orden << c;
        vista_->SetOrden(orden);
    }

private:
    TVistaTarjetas* vista_;
};

// A display style of card rows: colours (as the stored layouts keep them,
// 0x00BBGGRR; clNone when unset) and font.
class TElementoEstilo : public vistas::TElementoAlmacen {
public:
    explicit TElementoEstilo(TEstiloCampo* estilo) : estilo_(estilo) {}
    QObject* Componente() const override { return estilo_; }

    static constexpr qint64 kSinColor = 0x1FFFFFFF;
    static qint64 Color(const QColor& c) {
        return c.isValid() ? qint64(c.red()) | (qint64(c.green()) << 8) | (qint64(c.blue()) << 16) : kSinColor;
    }
    static QColor Color(const QVariant& v, const QColor& actual) {
        if (v.typeId() != QMetaType::LongLong)
            return actual;
        const qint64 n = v.toLongLong();
        return n == kSinColor || n < 0 || n > 0xFFFFFF
                   ? QColor()
                   : QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
    }

    void Guardar(std::vector<TSeccionVista>& secciones) const override {
        TSeccionVista s{Seccion(estilo_->objectName(), QString::fromUtf16(vistas::kClaseElementoAlmacen)), {}};
        const QFont& f = estilo_->Fuente;
        QStringList marcas;
        for (const auto& [activa, nombre] :
             {std::pair{f.bold(), "fsBold"}, std::pair{f.italic(), "fsItalic"}, std::pair{f.underline(), "fsUnderline"},
              std::pair{f.strikeOut(), "fsStrikeOut"}})
            if (activa)
                marcas << QLatin1String(nombre);
        s.Agregar(QStringLiteral("Color"), vistas::ValorEntero(Color(estilo_->ColorFondo)));
        s.Agregar(QStringLiteral("Font.Name"), vistas::ValorTexto(f.family()));
        s.Agregar(QStringLiteral("Font.Size"), vistas::ValorEntero(qRound(f.pointSizeF())));
        s.Agregar(QStringLiteral("Font.Style"), vistas::ValorTexto(u'[' + marcas.join(u',') + u']'));
        s.Agregar(QStringLiteral("TextColor"), vistas::ValorEntero(Color(estilo_->ColorTexto)));
        secciones.push_back(s);
    }

    void Cargar(const TArchivoVistas& archivo) override {
        const TSeccionVista* s = archivo.Seccion(estilo_->objectName());
        if (!s)
            return;
        estilo_->ColorFondo = Color(s->Valor(QStringLiteral("Color")), estilo_->ColorFondo);
        estilo_->ColorTexto = Color(s->Valor(QStringLiteral("TextColor")), estilo_->ColorTexto);
        QFont& f = estilo_->Fuente;
        if (const QVariant v = s->Valor(QStringLiteral("Font.Name")); v.isValid() && !v.toString().isEmpty())
            f.setFamily(v.toString());
        if (const QVariant v = s->Valor(QStringLiteral("Font.Size"));
            v.typeId() == QMetaType::LongLong && v.toLongLong() >= 1 && v.toLongLong() <= 1638)
            f.setPointSize(int(v.toLongLong()));
        if (const QVariant v = s->Valor(QStringLiteral("Font.Style")); v.isValid()) {
            const QString marcas = v.toString();
            f.setBold(marcas.contains(QStringLiteral("fsBold")));
            f.setItalic(marcas.contains(QStringLiteral("fsItalic")));
            f.setUnderline(marcas.contains(QStringLiteral("fsUnderline")));
            f.setStrikeOut(marcas.contains(QStringLiteral("fsStrikeOut")));
        }
        estilo_->Cambiar();
    }

private:
    TEstiloCampo* estilo_;
};

QString CarpetaArchivos() { return vistas::CarpetaConfiguraciones(LeerRutasPos().Archivos); }

void CentrarSobrePrincipal(QWidget* ventana, QWidget* forma) {
    QWidget* principal = FrmPsInicio ? static_cast<QWidget*>(FrmPsInicio) : (forma ? forma->window() : nullptr);
    if (principal && principal->isVisible())
        ventana->move(principal->frameGeometry().center() - ventana->rect().center());
}

}  // namespace

int UsuarioConfiguracion() { return gUsuario; }
int OpcionConfiguracion() { return gOpcion; }

TFrmConfiguracion::TFrmConfiguracion(QWidget* propietario)
    : QDialog(propietario, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                               Qt::MSWindowsFixedSizeDialogHint),
      ui_(std::make_unique<Ui::TFrmConfiguracion>()) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(size());
    connect(ui_->BtnGuardar, &QPushButton::clicked, this, &TFrmConfiguracion::BtnGuardarClick);
    connect(ui_->BtnCargar, &QPushButton::clicked, this, &TFrmConfiguracion::BtnCargarClick);
    connect(ui_->BtnEliminar, &QPushButton::clicked, this, &TFrmConfiguracion::BtnEliminarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &TFrmConfiguracion::BtnCancelarClick);
}

TFrmConfiguracion::~TFrmConfiguracion() {
    if (FrmConfiguracion == this)
        FrmConfiguracion = nullptr;
}

QListWidget* TFrmConfiguracion::LstBxArchivos() const { return ui_->LstBxArchivos; }
QPushButton* TFrmConfiguracion::BtnGuardar() const { return ui_->BtnGuardar; }
QPushButton* TFrmConfiguracion::BtnCargar() const { return ui_->BtnCargar; }
QPushButton* TFrmConfiguracion::BtnEliminar() const { return ui_->BtnEliminar; }
QPushButton* TFrmConfiguracion::BtnCancelar() const { return ui_->BtnCancelar; }

QString TFrmConfiguracion::Carpeta() const { return CarpetaArchivos(); }

void TFrmConfiguracion::Defectos(int usuario, int opcion, QWidget* forma, QStringList& nombres, const QString& modo) {
    std::unique_ptr<TCursorEspera> cursor = std::make_unique<TCursorEspera>();
    gUsuario = usuario;
    gOpcion = opcion;
    delete FrmConfiguracion;
    FrmConfiguracion = new TFrmConfiguracion(FrmPsInicio);
    TFrmConfiguracion* dialogo = FrmConfiguracion;

    // First pass: the views, each adding its columns' names; second pass:
    // those columns. The appended names go again, so the caller's list is
    // left as it came.
    const qsizetype llamados = nombres.size();
    std::vector<std::function<void()>> segunda;
    for (qsizetype i = 0; i < llamados; ++i) {
        if (auto* tarjetas = forma ? forma->findChild<TVistaTarjetas*>(nombres[i]) : nullptr) {
            dialogo->propStore_.Agregar(std::make_unique<TElementoTarjetas>(tarjetas));
            continue;
        }
        if (auto* estilo = forma ? forma->findChild<TEstiloCampo*>(nombres[i]) : nullptr) {
            dialogo->propStore_.Agregar(std::make_unique<TElementoEstilo>(estilo));
            continue;
        }
        auto* vista = forma ? forma->findChild<QAbstractItemView*>(nombres[i]) : nullptr;
        if (!vista || !Registrable(vista))
            continue;
        dialogo->propStore_.Agregar(std::make_unique<TElementoTabla>(vista));
        for (const QString& campo : CamposDe(vista)) {
            nombres.append(NombreColumna(vista, campo));
            segunda.push_back([dialogo, vista, campo] {
                dialogo->propStore_.Agregar(std::make_unique<TElementoColumna>(vista, campo));
            });
        }
    }
    for (const auto& registrar : segunda)
        registrar();
    nombres.erase(nombres.begin() + llamados, nombres.end());

    const QString carpeta = CarpetaArchivos();
    const QString prefijo = vistas::PrefijoConfiguracion(usuario, opcion);
    const QString m = modo.toUpper();
    if (m == QStringLiteral("C")) {
        QDir().mkpath(carpeta);
        const QStringList lista = vistas::ListarConfiguraciones(carpeta, prefijo);
        if (lista.isEmpty()) {
            dialogo->MostrarSinConfiguraciones();
        } else {
            dialogo->ui_->LstBxArchivos->addItems(lista);
            dialogo->ui_->LstBxArchivos->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        }
        CentrarSobrePrincipal(dialogo, forma);
        dialogo->ui_->LstBxArchivos->setFocus();
        cursor.reset();
        dialogo->exec();  // frees itself when it closes
        return;
    }
    try {
        if (m == QStringLiteral("E") || m == QStringLiteral("S"))
            QDir().mkpath(carpeta);
        const QString archivo = vistas::ArchivoConfiguracion(carpeta, prefijo);
        if (m == QStringLiteral("E"))
            dialogo->propStore_.Cargar(archivo);
        else if (m == QStringLiteral("S"))
            dialogo->propStore_.Guardar(archivo);
    } catch (...) {
        delete dialogo;
        throw;
    }
    delete dialogo;
}

bool TFrmConfiguracion::SoloSinConfiguraciones() const {
    return ui_->LstBxArchivos->count() == 1 && ui_->LstBxArchivos->item(0)->text() == vistas::kSinConfiguraciones;
}

void TFrmConfiguracion::MostrarSinConfiguraciones() {
    ui_->LstBxArchivos->clear();
    ui_->LstBxArchivos->addItem(vistas::kSinConfiguraciones);
    ui_->BtnCargar->setEnabled(false);
    ui_->BtnEliminar->setEnabled(false);
}

QListWidgetItem* TFrmConfiguracion::ItemActual() const {
    QListWidgetItem* item = ui_->LstBxArchivos->currentItem();
    if (!item && ui_->LstBxArchivos->count() > 0)
        item = ui_->LstBxArchivos->item(0);
    return item;
}

void TFrmConfiguracion::BtnGuardarClick() {
    FrmGuardar = new TFrmGuardar(this);
    CentrarSobrePrincipal(FrmGuardar, this);
    FrmGuardar->exec();
}

void TFrmConfiguracion::GuardarComo(const QString& nombre) {
    TCursorEspera cursor;
    if (SoloSinConfiguraciones())
        ui_->LstBxArchivos->clear();
    if (ui_->LstBxArchivos->findItems(nombre, Qt::MatchExactly).isEmpty())
        ui_->LstBxArchivos->addItem(nombre);
    const QString carpeta = Carpeta();
    QDir().mkpath(carpeta);
    try {
        propStore_.Guardar(
            vistas::ArchivoConfiguracion(carpeta, vistas::PrefijoConfiguracion(gUsuario, gOpcion), nombre));
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

void TFrmConfiguracion::TerminarGuardar() {
    for (QPushButton* b : {ui_->BtnGuardar, ui_->BtnCargar, ui_->BtnEliminar, ui_->BtnCancelar})
        b->setEnabled(true);
    if (SoloSinConfiguraciones()) {
        ui_->BtnCargar->setEnabled(false);
        ui_->BtnEliminar->setEnabled(false);
    }
    ui_->LstBxArchivos->setFocus();
}

void TFrmConfiguracion::BtnCargarClick() {
    QListWidgetItem* item = ItemActual();
    if (!item || SoloSinConfiguraciones())
        return;
    {
        TCursorEspera cursor;
        try {
            propStore_.Cargar(
                vistas::ArchivoConfiguracion(Carpeta(), vistas::PrefijoConfiguracion(gUsuario, gOpcion), item->text()));
        } catch (const plataforma::Error& e) {
            MostrarError(e);
        }
    }
    close();
}

void TFrmConfiguracion::BtnEliminarClick() {
    QListWidgetItem* item = ItemActual();
    if (!item || SoloSinConfiguraciones())
        return;
    const QString nombre = item->text();
    const QString archivo =
        vistas::ArchivoConfiguracion(Carpeta(), vistas::PrefijoConfiguracion(gUsuario, gOpcion), nombre);
    // A layout that could not be deleted stays listed, and the user is told.
    if (QFile::exists(archivo) && !QFile::remove(archivo)) {
        MensajeDlg(QStringLiteral("No se pudo eliminar la configuración ") + nombre + u'.', {}, mtError, mbOK);
        return;
    }
    delete item;
    if (ui_->LstBxArchivos->count() == 0)
        MostrarSinConfiguraciones();
}

void TFrmConfiguracion::BtnCancelarClick() { close(); }
