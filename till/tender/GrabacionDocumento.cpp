#include "till/tender/GrabacionDocumento.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "till/capture/DocumentoCaptura.h"
#include "till/core/RegistroCaja.h"
#include "till/login/IngresoCaja.h"
#include "till/returns/NotaDebito.h"
#include "till/tender/EscritorDocumento.h"
#include "till/transfer/TransferenciaVenta.h"

#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

const std::array<const char*, 8> kEtiquetasFormaPago = {
    "       Efectivo: ", " Tarjeta débito: ", "Tarjeta crédito: ",   "         Cheque: ",
    "          Bonos: ", "        Crédito: ", "Abonos Separación: ", "          Vales: "};

// One value of the first row of a statement (null when none); the
// statement kept in sentencias when given.
QVariant Leer(fb::Database& db, fb::Transaction& tr, const QString& sql, const QVariantMap& parametros = {},
              TSentenciasPreparadas* sentencias = nullptr) {
    std::unique_ptr<fb::Query> propia;
    fb::Query& q = SentenciaEn(sentencias, db, tr, sql, propia);
    q.Enlazar(parametros);
    q.ExecQuery();
    const QVariant valor = q.Eof() ? QVariant() : q.FieldAt(0).AsVariant();
    q.Close();
    return valor;
}
// fb::Ejecutar on the statement kept in sentencias when given.
void EjecutarPreparada(fb::Database& db, fb::Transaction& tr, const QString& sql, const QVariantMap& parametros,
                       TSentenciasPreparadas* sentencias) {
    std::unique_ptr<fb::Query> propia;
    fb::Query& q = SentenciaEn(sentencias, db, tr, sql, propia);
    q.Enlazar(parametros);
    q.ExecQuery();
}

// The store counter (an ALMACEN column) a store-numbered invoice draws from.
QString ColumnaContador(qint64 tipoFactura, bool contingencia, const QString& tipoContingencia) {
    if (contingencia)
        return tipoContingencia == QLatin1String("V") ? QStringLiteral("CONSECUTIVO_FACTURAD_FE")
                                                      : QStringLiteral("CONSECUTIVO_FACTURA_FE");
    return tipoFactura == 2 ? QStringLiteral("CONSECUTIVO_FACTURAD") : QStringLiteral("CONSECUTIVO_FACTURA");
}

// The MODALIDAD_PAGO, ITEM and VALOR of every payment row, and the rows put back.
std::vector<QVariantList> ValoresPago(datos::TDataSet& pagos) {
    std::vector<QVariantList> filas;
    if (!pagos.Active())
        return filas;
    for (pagos.First(); !pagos.Eof(); pagos.Next())
        filas.push_back({pagos.FieldByName(QStringLiteral("MODALIDAD_PAGO")).Value(),
                         pagos.FieldByName(QStringLiteral("ITEM")).Value(),
                         pagos.FieldByName(QStringLiteral("VALOR")).Value()});
    return filas;
}
void ReponerPagos(datos::TDataSet& pagos, const std::vector<QVariantList>& antes) {
    if (!pagos.Active())
        return;
    pagos.First();
    while (!pagos.Eof()) {
        const QVariant medio = pagos.FieldByName(QStringLiteral("MODALIDAD_PAGO")).Value();
        const QVariant item = pagos.FieldByName(QStringLiteral("ITEM")).Value();
        const auto previa = std::find_if(antes.begin(), antes.end(),
                                         [&](const QVariantList& f) { return f[0] == medio && f[1] == item; });
        if (previa == antes.end()) {
            pagos.Delete();  // the cash row the change made
            continue;
        }
        pagos.Edit();
        pagos.FieldByName(QStringLiteral("VALOR")).SetValue((*previa)[2]);
        pagos.Post();
        pagos.Next();
    }
}

}  // namespace

bool ConexionPerdida(const std::exception& e) {
    const auto* f = dynamic_cast<const fb::Error*>(&e);
    return f && fb::EsConexionPerdida(*f);
}

namespace {

// A contention with another till for the same row or reservation: the save
// may run again.
bool EsContienda(const std::exception& e) {
    const auto* f = dynamic_cast<const fb::Error*>(&e);
    return f && fb::EsBloqueo(*f);
}

}  // namespace

QString CadenaModalidad(const datos::TDataSet& maestro, const TAlmacen& almacen, int ultimoMedio) {
    QString cadena;
    for (int n = 1; n <= std::min(ultimoMedio, 8); ++n) {
        const double valor = RedondearA(0, RealSiExiste(maestro, QStringLiteral("MODALIDAD%1").arg(n)));
        if (valor <= 0)
            continue;
        const QString& nombre = almacen.NombreFormaPago[size_t(n - 1)];
        if (n > 1)
            cadena += u'\r';
        cadena += (nombre.trimmed().isEmpty() ? QString::fromUtf8(kEtiquetasFormaPago[size_t(n - 1)])
                                              : nombre + QStringLiteral(": ")) +
                  FormatearImporte(valor);
    }
    return cadena.left(250);
}

QString CadenaModalidadTarjeta(const datos::TDataSet& pagos) {
    QString cadena;
    if (!pagos.Active())
        return cadena;
    auto& ds = const_cast<datos::TDataSet&>(pagos);
    const datos::TBookmark marca = ds.GetBookmark();
    for (ds.First(); !ds.Eof(); ds.Next())
        if (EnteroLargoSiExiste(ds, QStringLiteral("MODALIDAD_PAGO")) == 3)
            cadena += TextoSiExiste(ds, QStringLiteral("NOMBRE_ENTIDAD")) + u':' +
                      FormatearImporte(RealSiExiste(ds, QStringLiteral("VALOR"))) + u'\r';
    if (ds.BookmarkValid(marca))
        ds.GotoBookmark(marca);
    return cadena.left(250);
}

void GrabarComisionTarjeta(const datos::TDataSet& maestro, const datos::TDataSet& pagos, fb::Database& estacion,
                           fb::Transaction& tr, TSentenciasPreparadas* sentencias) {
    if (!pagos.Active() || pagos.IsEmpty())
        return;
    auto& ds = const_cast<datos::TDataSet&>(pagos);
    const double neto = RealSiExiste(maestro, QStringLiteral("TOTAL_NETO"));
    const double iva = RealSiExiste(maestro, QStringLiteral("TOTAL_IVA"));
    std::unique_ptr<fb::Query> propias[2];
    fb::Query& entidad =
        SentenciaEn(sentencias, estacion, tr,
                    QStringLiteral("SELECT MANEJA_COMISION, PORCENTAJE_COMISION, PORCENTAJE_RETEFUENTE, "
                                   "PORCENTAJE_RETEIVA, PORCENTAJE_RETEICA FROM ENTIDAD WHERE CODIGO =:ENTIDAD"),
                    propias[0]);
    fb::Query& ins =
        SentenciaEn(sentencias, estacion, tr,
                    QStringLiteral("INSERT INTO COMISION_TARJETA(COT_NUMERO_FACTURA, COT_TIPO_FACTURA, COT_FECHA, "
                                   "COT_CAJA, COT_MODALIDAD_PAGO, COT_ENTIDAD, COT_VALOR_PAGADO, COT_POR_IVA, COT_IVA, "
                                   "COT_COMISION, COT_RETEFUENTE, COT_RETEIVA, COT_RETEICA, COT_VALOR_FINAL) "
                                   "VALUES(:NUMERO_FACTURA, :TIPO_FACTURA, :FECHA, :CAJA, :MODALIDAD_PAGO, :ENTIDAD, "
                                   ":VALOR_PAGADO, :POR_IVA, :IVA, :COMISION, :RETEFUENTE, :RETEIVA, :RETEICA, "
                                   ":VALOR_FINAL)"),
                    propias[1]);
    const auto redondear = [](double v) { return RedondearA(0, v); };
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const qint64 medio = EnteroLargoSiExiste(ds, QStringLiteral("MODALIDAD_PAGO"));
        const double valor = RealSiExiste(ds, QStringLiteral("VALOR"));
        if ((medio != 2 && medio != 3) || valor <= 0)
            continue;
        // The whole sale for a payment of the net total or more.
        double p = 100, i = iva;
        if (valor < neto) {
            p = redondear(valor * 100 / neto);
            i = redondear(iva * p / 100);
        }
        entidad.ParamByName(QStringLiteral("ENTIDAD")) = ds.FieldByName(QStringLiteral("ENTIDAD")).Value();
        entidad.ExecQuery();
        if (entidad.Eof() || entidad.FieldAt(0).AsString() != QLatin1String("S")) {
            entidad.Close();
            continue;
        }
        const auto porcentaje = [&entidad](int n) {
            return Moneda::DesdeVariant(entidad.FieldAt(n).AsVariant()).ADouble();
        };
        const double comision = redondear(valor * porcentaje(1) / 100);
        const double retefuente = redondear(valor * porcentaje(2) / 100);
        const double reteiva = redondear(i * porcentaje(3) / 100);
        const double reteica = redondear(valor * porcentaje(4) / 100);
        entidad.Close();
        ins.ParamByName(QStringLiteral("NUMERO_FACTURA"))
            .SetString(TextoSiExiste(maestro, QStringLiteral("NUMERO_FACTURA")));
        ins.ParamByName(QStringLiteral("TIPO_FACTURA"))
            .SetInteger(EnteroLargoSiExiste(maestro, QStringLiteral("TIPO_FACTURA")));
        const datos::TField* fecha = maestro.FindField(QStringLiteral("FECHA"));
        ins.ParamByName(QStringLiteral("FECHA"))
            .SetDate(fecha && !fecha->IsNull() ? fecha->AsDate() : plataforma::Hoy());
        ins.ParamByName(QStringLiteral("CAJA")).SetInteger(EnteroLargoSiExiste(maestro, QStringLiteral("CAJA")));
        ins.ParamByName(QStringLiteral("MODALIDAD_PAGO")).SetInteger(medio);
        ins.ParamByName(QStringLiteral("ENTIDAD")) = ds.FieldByName(QStringLiteral("ENTIDAD")).Value();
        const auto dinero = [](double v) { return Moneda::DesdeDouble(v); };
        ins.ParamByName(QStringLiteral("VALOR_PAGADO")).SetMoneda(dinero(redondear(valor)));
        ins.ParamByName(QStringLiteral("POR_IVA")).SetMoneda(dinero(p));
        ins.ParamByName(QStringLiteral("IVA")).SetMoneda(dinero(i));
        ins.ParamByName(QStringLiteral("COMISION")).SetMoneda(dinero(comision));
        ins.ParamByName(QStringLiteral("RETEFUENTE")).SetMoneda(dinero(retefuente));
        ins.ParamByName(QStringLiteral("RETEIVA")).SetMoneda(dinero(reteiva));
        ins.ParamByName(QStringLiteral("RETEICA")).SetMoneda(dinero(reteica));
        ins.ParamByName(QStringLiteral("VALOR_FINAL"))
            .SetMoneda(dinero(redondear(valor - (comision + retefuente + reteiva + reteica))));
        ins.ExecQuery();
    }
}

namespace {

const QString kFacturaGuardada = QStringLiteral("SELECT 1 FROM MOVIMIENTOM WHERE NUMERO_FACTURA = :NUMERO");

// The copy's sale in the station file of the day it was opened, when the
// till started on a later day (the file's name carries the day).
bool GuardadaEnSuDia(TContextoCaja& contexto, const TCapturaVenta& captura, const QString& numero) {
    const datos::TField* fecha = captura.CdsMaestro.FindField(QStringLiteral("FECHA"));
    if (!fecha || fecha->IsNull() || contexto.Datos.EnModoPruebas())
        return false;
    const QDate dia = fecha->AsDate();
    if (!dia.isValid() || dia == contexto.Datos.DiaInicio())
        return false;
    const QString archivo =
        QFileInfo(basedatos::ArchivoBaseCaja(QStringLiteral("."), contexto.Rutas.Caja, dia)).fileName();
    if (!QFileInfo::exists(plataforma::Ruta({contexto.Rutas.BaseDatos, archivo})))
        return false;
    try {
        // A save of that day stopped between its two phases is settled first.
        const fb::Conexion conexion = contexto.Datos.ConexionArchivoLocal(archivo);
        fb::ResolverTransaccionesEnLimbo(conexion, {contexto.Datos.ConexionAdmin()});
        fb::Database base;
        base.Open(conexion);
        fb::Transaction tr(base, fb::Transaction::Modo::SoloLectura);
        tr.StartTransaction();
        return !Leer(base, tr, kFacturaGuardada, {{QStringLiteral("NUMERO"), numero}}).isNull();
    } catch (const fb::Error&) {
        // A file that cannot be read leaves the answer to the store.
        return false;
    }
}

// A networked till's sale in the store: its header copied there under this
// till's code, or its number reserved by this till (as it is, or as
// "<number>-<kind>" of a store-wide number); both are written in the save's
// own transaction.
bool GuardadaEnTienda(TContextoCaja& contexto, const TCapturaVenta& captura, const QString& numero) {
    if (contexto.Rutas.Tipo != u'C')
        return false;
    fb::Database& tienda = contexto.Datos.IBDtbAdmin;
    fb::Transaction tr(tienda, fb::Transaction::Modo::SoloLectura);
    tr.StartTransaction();
    const QVariantMap parametros{
        {QStringLiteral("NUMERO"), numero},
        {QStringLiteral("RESERVA"),
         numero + u'-' + QString::number(EnteroLargoSiExiste(captura.CdsMaestro, QStringLiteral("TIPO_FACTURA")))},
        {QStringLiteral("CAJA"), contexto.Rutas.Caja.toInt()}};
    return !Leer(tienda, tr,
                 QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM MOVIMIENTOM WHERE "
                                "NUMERO_FACTURA = :NUMERO AND CAJA = :CAJA) OR EXISTS (SELECT 1 FROM CONSECUTIVO "
                                "WHERE NUMERO_FACTURA IN (:NUMERO, :RESERVA) AND CAJA = :CAJA)"),
                 parametros)
                .isNull();
}

}  // namespace

bool CopiaYaGuardada(TContextoCaja& contexto, const TCapturaVenta& captura) {
    const QString numero = TextoSiExiste(captura.CdsMaestro, QStringLiteral("NUMERO_FACTURA"));
    return !numero.isEmpty() &&
           (ExisteFacturaEstacion(contexto.Datos.IBTranEstacion, numero) ||
            GuardadaEnSuDia(contexto, captura, numero) || GuardadaEnTienda(contexto, captura, numero));
}

unsigned long EsperaReintento(int reintento) {
    const int base = std::min(kEsperaReintentoTope, kEsperaReintentoInicial << std::clamp(reintento - 1, 0, 16));
    // Between half the step and the whole of it: tills that met at one
    // number do not come back at the same moment.
    return static_cast<unsigned long>(base / 2 + int(QRandomGenerator::global()->bounded(base / 2 + 1)));
}

// The transaction of the save over the station file and the store, with
// the statements of the save kept prepared in it from one sale to the next
// while the two connections last. A save that fails lets them go: a
// statement prepared before a table changed would go on with the table's
// old constraints and triggers, so the next save prepares them afresh.
struct TGrabacionDocumento::Sesion {
    Sesion(fb::Database& e, fb::Database& t, int espera)
        : estacion(&e),
          tienda(&t),
          conexionEstacion(e.Attachment()),
          conexionTienda(t.Attachment()),
          tr(e, t, fb::Transaction::Modo::LecturaConfirmada, espera),
          sentencias(tr) {}
    bool Sirve(const fb::Database& e, const fb::Database& t) const {
        return estacion == &e && tienda == &t && conexionEstacion == e.Attachment() &&
               conexionTienda == t.Attachment() && tr.Abarca(e) && tr.Abarca(t);
    }
    const fb::Database* estacion;
    const fb::Database* tienda;
    const void* conexionEstacion;
    const void* conexionTienda;
    fb::Transaction tr;
    TSentenciasPreparadas sentencias;
};

// One run of the save: its transaction, the number it takes and the
// earlier day's file of a partial return. Its steps run in order; any of
// them raises to end the run with nothing stored.
struct TGrabacionDocumento::Intento {
    Intento(TGrabacionDocumento& grabacion, QChar c, Sesion& s)
        : g(grabacion),
          ctx(grabacion.contexto_),
          captura(grabacion.captura_),
          m(grabacion.captura_.CdsMaestro),
          clase(c),
          estacion(ctx.Datos.IBDtbEstacion),
          tienda(ctx.Datos.IBDtbAdmin),
          tr(s.tr),
          sentencias(&s.sentencias),
          bases{estacion, tr, tienda, tr},
          pruebas(grabacion.ModoPruebas()),
          enRed(ctx.Rutas.Tipo == u'C'),
          tipoFactura(EnteroLargoSiExiste(m, QStringLiteral("TIPO_FACTURA"))),
          almacen(ctx.Almacen.Codigo),
          numero(grabacion.numeroMostrado_),
          diaOrigen(ctx),
          otroDia(DevolucionOtroDia(captura)) {}

    TGrabacionDocumento& g;
    TContextoCaja& ctx;
    TCapturaVenta& captura;
    datos::TClientDataSet& m;
    const QChar clase;
    fb::Database& estacion;
    fb::Database& tienda;
    fb::Transaction& tr;
    TSentenciasPreparadas* sentencias;
    const TBasesDocumento bases;
    const bool pruebas;
    const bool enRed;
    const qint64 tipoFactura;
    const qint32 almacen;
    QString numero;
    QString reservaRechazada;  // the store counter whose number another till holds
    QString contadorNota;      // the debit-note counter this save took
    TDiaOrigen diaOrigen;
    const TDevolucionOtroDia otroDia;
    // The payment rows as the tender left them: the change taken off the
    // cash is put back when the save does not store the document.
    std::optional<std::vector<QVariantList>> pagosAntes;

    QVariant Valor(fb::Database& db, const QString& sql, const QVariantMap& parametros = {}) {
        return Leer(db, tr, sql, parametros, sentencias);
    }
    void Sentencia(fb::Database& db, const QString& sql, const QVariantMap& parametros) {
        EjecutarPreparada(db, tr, sql, parametros, sentencias);
    }

    void NumeroDeCaja();
    void CadenasDePago();
    void NumeroDeAlmacen();
    void NumeroDeNotaDebito();
    void EncabezadoFinal();
    void EscribirDocumento();
    bool CopiarATienda();
    void AvanzarContadores();
    void AvanzarContadoresVenta();
    void AvanzarContadorPruebas();
    void AvanzarContadorNotaDebito();
};

bool TGrabacionDocumento::ModoPruebas() const {
    return contexto_.Caja.PruebasFE == QLatin1String("S") || contexto_.Caja.PruebasFEE == QLatin1String("S");
}

bool TGrabacionDocumento::NumeradoPorAlmacen() const {
    const qint64 tipo = EnteroLargoSiExiste(captura_.CdsMaestro, QStringLiteral("TIPO_FACTURA"));
    return (tipo == 1 && contexto_.TipoNumeracion == u'A') || tipo == 2 ||
           ((tipo == 3 || tipo == 4) &&
            (captura_.TipoContingencia == QLatin1String("P") || captura_.TipoContingencia == QLatin1String("V")));
}

// A POS invoice numbered by parts (a prefix and a counter of its own).
bool TGrabacionDocumento::PorPartes() const {
    return contexto_.TipoNumeracion == u'A' ? contexto_.Almacen.Si(QStringLiteral("CONSECUTIVOXPARTES"))
                                            : contexto_.Caja.ConsecutivoXPartes == QLatin1String("S");
}

TGrabacionDocumento::TGrabacionDocumento(TCapturaVenta& captura, const TContextoCaja& contexto)
    : captura_(captura),
      contexto_(contexto),
      pasos_(captura, contexto_) {}

TGrabacionDocumento::~TGrabacionDocumento() = default;

TGrabacionDocumento::Sesion& TGrabacionDocumento::SesionAbierta() {
    fb::Database& estacion = contexto_.Datos.IBDtbEstacion;
    fb::Database& tienda = contexto_.Datos.IBDtbAdmin;
    if (!sesion_ || !sesion_->Sirve(estacion, tienda)) {
        sesion_.reset();
        sesion_ = std::make_unique<Sesion>(estacion, tienda, EsperaBloqueo);
    }
    sesion_->tr.SetEsperaBloqueo(EsperaBloqueo);
    return *sesion_;
}

void AvisarResultado(const TResultadoGrabacion& resultado) {
    if (resultado.Mensaje.isEmpty())
        return;
    const bool propio = resultado.Mensaje == kMensajeSinConsecutivo || resultado.Mensaje == kMensajeErrorImpresion;
    MostrarAviso({resultado.Mensaje, mtError, propio ? TAvisoCaja::Caja::Caja : TAvisoCaja::Caja::Comun});
}

void TGrabacionDocumento::QuitarLineasVacias() {
    datos::TClientDataSet& d = captura_.CdsDetalle;
    d.DisableControls();
    auto habilitar = qScopeGuard([&d] { d.EnableControls(); });
    d.First();
    while (!d.Eof()) {
        if (EnteroLargoSiExiste(d, QStringLiteral("CODIGO_CONCEPTO")) == 0 &&
            TextoSiExiste(d, QStringLiteral("TEXTO")).isEmpty())
            d.Delete();
        else
            d.Next();
    }
    d.Last();
}

TResultadoGrabacion TGrabacionDocumento::Grabar(QChar clase) {
    datos::TClientDataSet& m = captura_.CdsMaestro;
    error_.clear();
    intentos_ = 0;
    numeroFinal_.clear();
    // A return keeps no empty lines.
    if (clase == u'D')
        QuitarLineasVacias();
    // The number the tender showed.
    numeroMostrado_ = TextoSiExiste(m, QStringLiteral("NUMERO_FACTURA"));
    bool electronico = false;
    Resultado r = Resultado::Reintentar;
    while (r == Resultado::Reintentar) {
        if (++intentos_ > kIntentosGrabacion) {
            error_ = kMensajeSinConsecutivo;
            r = Resultado::Fallo;
            break;
        }
        if (intentos_ > 1)
            QThread::msleep(EsperaReintento(intentos_ - 1));
        r = Intentar(clase);
    }
    // The credit dialog sets the plan again for another try.
    VentaACredito = false;
    if (r != Resultado::Guardado)
        sesion_.reset();
    if (r == Resultado::SinConexion)
        return {};
    if (r == Resultado::Fallo) {
        // Back to the number the tender shows, for the next try.
        m.Edit();
        m.FieldByName(QStringLiteral("NUMERO_FACTURA")).SetAsString(numeroMostrado_);
        m.Post();
        return {false, error_};
    }
    // The stamping and what waits for it, the document already stored.
    if (pasos_.Activos() && pasos_.DespuesDeGuardar(clase, numeroFinal_, Avisos) == 1)
        electronico = true;
    // The tender tells a number other than the one it showed.
    if (numeroFinal_ != numeroMostrado_ && Avisos.AvisoConsecutivo)
        Avisos.AvisoConsecutivo(kMensajeConsecutivoUsado.arg(numeroMostrado_, numeroFinal_));
    // Thanks on the pole display, then the print.
    if (Avisos.Agradecer)
        Avisos.Agradecer();
    if (Avisos.Imprimir && !Avisos.Imprimir(clase, electronico ? 1 : 0, false))
        return {true, kMensajeErrorImpresion};
    return {true, {}};
}

// The till-side number: the first free one from the number shown, or the
// till's counter of a by-parts or contingency number.
void TGrabacionDocumento::Intento::NumeroDeCaja() {
    if (clase != u'S' || (tipoFactura != 1 && tipoFactura != 4) || pruebas)
        return;
    if (!captura.EsContingencia) {
        if (!g.PorPartes()) {
            numero = NumeroFacturaLibre(bases, ctx.Rutas, g.numeroMostrado_);
        } else if (ctx.TipoNumeracion == u'C') {
            g.contadorCaja_ =
                Valor(estacion, QStringLiteral("SELECT CONSECUTIVO_FACTURA CONSECUTIVO FROM CAJA")).toString();
            numero = ctx.Caja.PrefijoFactura + g.contadorCaja_;
            const qint64 existe =
                Valor(estacion,
                      QStringLiteral("SELECT COUNT(NUMERO_FACTURA) EXISTE FROM MOVIMIENTOM WHERE NUMERO_FACTURA "
                                     "=:FACTURA AND TIPO_FACTURA =:TIPO"),
                      {{QStringLiteral("FACTURA"), numero}, {QStringLiteral("TIPO"), tipoFactura}})
                    .toLongLong();
            if (existe > 0) {
                g.contadorCaja_ = SiguienteNumero(g.contadorCaja_);
                Sentencia(estacion, QStringLiteral("UPDATE CAJA SET CONSECUTIVO_FACTURA =:CONSECUTIVO"),
                          {{QStringLiteral("CONSECUTIVO"), g.contadorCaja_}});
                numero = ctx.Caja.PrefijoFactura + g.contadorCaja_;
            }
        }
    } else if (captura.TipoContingencia == QLatin1String("C")) {
        g.contadorCaja_ =
            Valor(estacion, QStringLiteral("SELECT CONSECUTIVO_FACTURA_FE CONSECUTIVO FROM CAJA WHERE CODIGO =:CODIGO"),
                  {{QStringLiteral("CODIGO"), ctx.Rutas.Caja.toInt()}})
                .toString();
        numero = ctx.Caja.PrefijoFacturaFE + g.contadorCaja_;
    }
}

// The payment summaries of the header, and a credit sale's plan totals.
void TGrabacionDocumento::Intento::CadenasDePago() {
    m.Edit();
    m.FieldByName(QStringLiteral("CADENA_MODALIDAD")).SetAsString(CadenaModalidad(m, ctx.Almacen));
    m.FieldByName(QStringLiteral("CADENA_MODALIDAD_TARJETA"))
        .SetAsString(CadenaModalidadTarjeta(captura.CdsModalidadPago));
    if (g.VentaACredito && !captura.CdsCredito.IsEmpty()) {
        captura.CdsCredito.First();
        m.FieldByName(QStringLiteral("VR_FINANCIACION_TOTAL"))
            .SetAsFloat(RealSiExiste(captura.CdsCredito, QStringLiteral("VRT_INTCTE")));
        m.FieldByName(QStringLiteral("VR_PAGO_TOTAL"))
            .SetAsFloat(RealSiExiste(captura.CdsCredito, QStringLiteral("VRT_TOTAL")));
        double inicial = 0;
        for (int n = 1; n <= 5; ++n)
            inicial += RealSiExiste(m, QStringLiteral("MODALIDAD%1").arg(n));
        m.FieldByName(QStringLiteral("VR_CUOTA_INICIAL")).SetAsFloat(inicial);
    }
    m.Post();
}

// The store-wide number and its reservation ("<number>-<kind>" in
// CONSECUTIVO); a number another till holds ends the run for another.
void TGrabacionDocumento::Intento::NumeroDeAlmacen() {
    if (clase != u'S' || pruebas || !g.NumeradoPorAlmacen())
        return;
    if (enRed) {
        const QString columna = ColumnaContador(tipoFactura, captura.EsContingencia, captura.TipoContingencia);
        g.contadorLeido_ =
            Valor(tienda, QStringLiteral("SELECT %1 CONSECUTIVO FROM ALMACEN WHERE CODIGO = :ALMACEN").arg(columna),
                  {{QStringLiteral("ALMACEN"), almacen}})
                .toString();
        QString prefijo;
        if (captura.EsContingencia)
            prefijo = ctx.Almacen.Texto(captura.TipoContingencia == QLatin1String("V")
                                            ? QStringLiteral("PREFIJO_FACTURAD_FE")
                                            : QStringLiteral("PREFIJO_FACTURA_FE"));
        else if (tipoFactura == 2 && ctx.Almacen.Si(QStringLiteral("CONSECUTIVOXPARTESD")))
            prefijo = ctx.Almacen.Texto(QStringLiteral("PREFIJO_FACTURAD"));
        else if (tipoFactura != 2 && ctx.Almacen.Si(QStringLiteral("CONSECUTIVOXPARTES")))
            prefijo = ctx.Almacen.Texto(QStringLiteral("PREFIJO_FACTURA"));
        g.NumeroReservado = prefijo + g.contadorLeido_;
        if (!ReservarConsecutivo(tienda, tr, ctx.Rutas.Caja.toInt(),
                                 g.NumeroReservado + u'-' + QString::number(tipoFactura), ctx.Cajero.Codigo,
                                 ctx.Turno.Codigo)) {
            reservaRechazada = columna;
            throw plataforma::Error(QStringLiteral("Consecutivo reservado por otra caja."));
        }
    }
    numero = g.NumeroReservado;
}

// A debit note of a networked till: the number its store's counter gives
// now, not the one read when the note was opened (another till may have
// stored that one meanwhile). The counter row stays locked until the
// commit, so a second till's note waits for this one and then takes the
// next number.
void TGrabacionDocumento::Intento::NumeroDeNotaDebito() {
    if (clase != u'N' || pruebas || !enRed)
        return;
    const TConsecutivoNotaDebito consecutivo = LeerConsecutivoNotaDebito(tienda, tr, almacen, true);
    if (consecutivo.Consecutivo.isEmpty())
        throw plataforma::Error(kMensajeNotaDebitoSinConsecutivo);
    contadorNota = consecutivo.Consecutivo;
    numero = consecutivo.Numero();
}

// The header's number, due date and e-document fields.
void TGrabacionDocumento::Intento::EncabezadoFinal() {
    m.Edit();
    m.FieldByName(QStringLiteral("NUMERO_FACTURA")).SetAsString(numero);
    QDate vencimiento = plataforma::Hoy();
    if (g.VentaACredito && !captura.CdsCredito.IsEmpty()) {
        captura.CdsCredito.First();
        const QDate primera = captura.CdsCredito.FieldByName(QStringLiteral("FECHA_VENCE")).AsDate();
        if (primera.isValid())
            vencimiento = primera;
    }
    m.FieldByName(QStringLiteral("FECHA_VENCIMIENTO")).SetAsDate(vencimiento);
    if (!TextoSiExiste(m, QStringLiteral("OPERATION_TYPE")).isEmpty()) {
        m.FieldByName(QStringLiteral("PREFIJO_FE")).SetAsString(ctx.Venta.PrefijoDocumento);
        m.FieldByName(QStringLiteral("MODULO_FE")).SetAsInteger(ctx.Venta.ModuloDocumento);
        m.FieldByName(QStringLiteral("CLASE_FE")).SetAsInteger(ctx.Venta.ClaseDocumento);
        const QString estandar = TextoSiExiste(m, QStringLiteral("ESTANDARDIAN"));
        if (estandar == QLatin1String("07") || estandar == QLatin1String("08"))
            m.FieldByName(QStringLiteral("OPERATION_TYPE")).SetAsString(QStringLiteral("20"));
    }
    m.Post();
}

// The document into the station file, with the day's summary rows.
void TGrabacionDocumento::Intento::EscribirDocumento() {
    TDestinoMovimiento destino{&estacion, &tr, &otroDia, &diaOrigen, sentencias};
    const bool detallado = ctx.Almacen.Si(QStringLiteral("DATOS_MODALIDAD_PAGO"));
    const auto escribir = [&](QChar c, datos::TDataSet& ds, datos::TDataSet* pagos) {
        GrabarMovimiento(c, ds, pagos, almacen, numero, detallado, qint16(tipoFactura), g.error_, destino);
        if (!g.error_.isEmpty())
            throw plataforma::Error(g.error_);
    };
    escribir(u'M', m, nullptr);
    escribir(u'T', captura.CdsDetalle, nullptr);
    escribir(u'K', captura.CdsKit, nullptr);
    pagosAntes = ValoresPago(captura.CdsModalidadPago);
    escribir(u'R', m, &captura.CdsModalidadPago);
    escribir(u'B', captura.CdsBases, nullptr);
    GrabarResumenVenta(estacion, tr, numero, sentencias);
}

// The copy to the store, with the document or not at all. False when the
// copy told its own failure (a store no longer reachable raises, as the
// lost network's).
bool TGrabacionDocumento::Intento::CopiarATienda() {
    if (!CopiarVentaAlGuardar(ctx.Venta.ControlExistencia, ctx.Rutas.Tipo, ctx.Caja.PruebasFE, ctx.Caja.PruebasFEE) ||
        TransferirVentaDesdeCaja(estacion, tienda, numero, tr, g.Avisos.Avisar, sentencias))
        return true;
    fb::Transaction prueba(tienda, fb::Transaction::Modo::SoloLectura);
    fb::Query q(tienda, prueba, QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    q.ExecQuery();
    q.Close();
    prueba.Commit();
    return false;
}

// A sale's counters: the contingency form's, the POS invoice's or the
// sales invoice's, past the number it took.
void TGrabacionDocumento::Intento::AvanzarContadoresVenta() {
    const auto almacenA = [&](const QString& columna, const QString& valor) {
        Sentencia(tienda, QStringLiteral("UPDATE ALMACEN SET %1 =:CONSECUTIVO WHERE CODIGO = :ALMACEN").arg(columna),
                  {{QStringLiteral("CONSECUTIVO"), valor}, {QStringLiteral("ALMACEN"), almacen}});
    };
    const auto cajaAmbas = [&](const QString& columna, const QString& valor) {
        Sentencia(tienda, QStringLiteral("UPDATE CAJA SET %1 =:CONSECUTIVO WHERE CODIGO =:CAJA").arg(columna),
                  {{QStringLiteral("CONSECUTIVO"), valor}, {QStringLiteral("CAJA"), ctx.Rutas.Caja.toInt()}});
        Sentencia(estacion, QStringLiteral("UPDATE CAJA SET %1 =:CONSECUTIVO").arg(columna),
                  {{QStringLiteral("CONSECUTIVO"), valor}});
    };
    if (captura.EsContingencia) {
        if (captura.TipoContingencia == QLatin1String("P"))
            almacenA(QStringLiteral("CONSECUTIVO_FACTURA_FE"), SiguienteNumero(g.contadorLeido_));
        else if (captura.TipoContingencia == QLatin1String("V"))
            almacenA(QStringLiteral("CONSECUTIVO_FACTURAD_FE"), SiguienteNumero(g.contadorLeido_));
        else if (captura.TipoContingencia == QLatin1String("C"))
            cajaAmbas(QStringLiteral("CONSECUTIVO_FACTURA_FE"), SiguienteNumero(g.contadorCaja_));
    } else if (tipoFactura == 1) {
        const QString turno = TextoSiExiste(m, QStringLiteral("TURNO"));
        const QString usuario = TextoSiExiste(m, QStringLiteral("USUARIO"));
        if (!g.PorPartes())
            AvanzarConsecutivoFactura(bases, ctx.TipoNumeracion, ctx.Rutas, numero, qint32(turno.toInt()),
                                      qint32(usuario.toInt()));
        else if (ctx.TipoNumeracion == u'A')
            almacenA(QStringLiteral("CONSECUTIVO_FACTURA"), SiguienteNumero(g.contadorLeido_));
        else
            cajaAmbas(QStringLiteral("CONSECUTIVO_FACTURA"), SiguienteNumero(g.contadorCaja_));
    } else if (tipoFactura == 2) {
        almacenA(QStringLiteral("CONSECUTIVO_FACTURAD"), ctx.Almacen.Si(QStringLiteral("CONSECUTIVOXPARTESD"))
                                                             ? SiguienteNumero(g.contadorLeido_)
                                                             : IncrementarCodigo(g.NumeroReservado));
    }
}

// The e-invoicing test mode's counter of a sale or a note.
void TGrabacionDocumento::Intento::AvanzarContadorPruebas() {
    const bool fe = ctx.Caja.PruebasFE == QLatin1String("S");
    const QString columna =
        clase == u'S' ? (fe ? QStringLiteral("PRUEBAS_CONS_INI_FACT_FE") : QStringLiteral("PRUEBAS_CONS_INI_FACT_FEE"))
                      : (fe ? QStringLiteral("PRUEBAS_CONS_INI_NC_FE") : QStringLiteral("PRUEBAS_CONS_INI_NC_FEE"));
    const QString valor = Valor(estacion, QStringLiteral("SELECT %1 CONSECUTIVO FROM CAJA").arg(columna)).toString();
    Sentencia(estacion, QStringLiteral("UPDATE CAJA SET %1 =:CONSECUTIVO").arg(columna),
              {{QStringLiteral("CONSECUTIVO"), SiguienteNumero(valor.isEmpty() ? QStringLiteral("0") : valor)}});
}

// Past the number the debit note took (a till connected by files keeps the
// note's own number and moves the counter on).
void TGrabacionDocumento::Intento::AvanzarContadorNotaDebito() {
    const QString actual = enRed ? contadorNota : LeerConsecutivoNotaDebito(tienda, tr, almacen, false).Consecutivo;
    const QString siguiente = SiguienteNumero(actual.isEmpty() ? QStringLiteral("0") : actual);
    for (fb::Database* db : {&tienda, &estacion})
        Sentencia(*db,
                  QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_NOTADEBITO_FE = :CONSECUTIVO WHERE CODIGO = :ALMACEN"),
                  {{QStringLiteral("CONSECUTIVO"), siguiente}, {QStringLiteral("ALMACEN"), almacen}});
}

// The counters, and a return's number in the store's registry of numbers.
void TGrabacionDocumento::Intento::AvanzarContadores() {
    if (clase == u'S' && !pruebas)
        AvanzarContadoresVenta();
    else if ((clase == u'S' || clase == u'D') && pruebas)
        AvanzarContadorPruebas();
    else if (clase == u'N' && !pruebas)
        AvanzarContadorNotaDebito();
    if (clase == u'D' && enRed && !pruebas)
        ReservarConsecutivo(tienda, tr, ctx.Rutas.Caja.toInt(), numero,
                            qint32(TextoSiExiste(m, QStringLiteral("USUARIO")).toInt()),
                            qint32(TextoSiExiste(m, QStringLiteral("TURNO")).toInt()));
}

TGrabacionDocumento::Resultado TGrabacionDocumento::Intentar(QChar clase) {
    // Whatever the capture left pending goes; the save has its own transaction.
    for (fb::Transaction* t : {&contexto_.Datos.IBTranEstacion, &contexto_.Datos.IBTranAdmin})
        if (t->InTransaction())
            t->Rollback();
    contadorLeido_.clear();
    contadorCaja_.clear();
    Intento intento(*this, clase, SesionAbierta());
    const auto reponerPagos = qScopeGuard([&] {
        if (intento.pagosAntes && !guardado_)
            ReponerPagos(captura_.CdsModalidadPago, *intento.pagosAntes);
    });
    guardado_ = false;
    try {
        intento.tr.StartTransaction();
        intento.NumeroDeCaja();
        intento.CadenasDePago();
        intento.NumeroDeAlmacen();
        intento.NumeroDeNotaDebito();
        numeroFinal_ = intento.numero;
        intento.EncabezadoFinal();
        intento.EscribirDocumento();
        if (DespuesDeEscribir)
            DespuesDeEscribir(intento.bases);
        if (!intento.CopiarATienda()) {
            intento.tr.Rollback();
            return Resultado::Fallo;
        }
        // Receivables, stamping, links and serials.
        if (clase == u'S' || clase == u'D')
            ConfigurarDocumentoElectronico(contexto_, captura_, clase);
        if (pasos_.Activos())
            pasos_.EnLaTransaccion(clase, VentaACredito, intento.bases, intento.numero);
        intento.AvanzarContadores();
        // Card commissions.
        if (clase == u'S')
            GrabarComisionTarjeta(captura_.CdsMaestro, captura_.CdsModalidadPago, intento.estacion, intento.tr,
                                  intento.sentencias);
        // The copy that survives a crash from here on names the stored number.
        if (GuardarCopia)
            GuardarCopia();
        intento.tr.Commit();
        guardado_ = true;
    } catch (const std::exception& e) {
        return TrasElFallo(e, intento);
    }
    DespuesDelCommit(clase, intento.pruebas, intento.diaOrigen);
    return Resultado::Guardado;
}

// A run that raised: rolled back, then the lost network ends the till, a
// number another till holds moves the counter past it for the next run, a
// contention runs again, anything else fails with its message.
TGrabacionDocumento::Resultado TGrabacionDocumento::TrasElFallo(const std::exception& e, Intento& intento) {
    const QString texto = plataforma::MensajeDe(e);
    try {
        if (intento.tr.InTransaction())
            intento.tr.Rollback();
    } catch (const std::exception&) {
        // A lost connection has nothing left to roll back.
    }
    if (ConexionPerdida(e)) {
        TerminarSinConexion(intento.tienda, intento.estacion, Avisos.Avisar, TerminarPrograma);
        return Resultado::SinConexion;
    }
    if (!intento.reservaRechazada.isEmpty()) {
        // Past the number another till holds, for this save's next run.
        const bool sinPartes = !captura_.EsContingencia &&
                               !contexto_.Almacen.Si(intento.tipoFactura == 2 ? QStringLiteral("CONSECUTIVOXPARTESD")
                                                                              : QStringLiteral("CONSECUTIVOXPARTES"));
        try {
            fb::Transaction propia(intento.tienda, fb::Transaction::Modo::LecturaConfirmada,
                                   fb::Transaction::kEsperaPredeterminada);
            propia.StartTransaction();
            fb::Ejecutar(intento.tienda, propia,
                         QStringLiteral("UPDATE ALMACEN SET %1 =:CONSECUTIVO WHERE CODIGO = :ALMACEN")
                             .arg(intento.reservaRechazada),
                         {{QStringLiteral("CONSECUTIVO"),
                           sinPartes ? IncrementarCodigo(NumeroReservado) : SiguienteNumero(contadorLeido_)},
                          {QStringLiteral("ALMACEN"), intento.almacen}});
            propia.Commit();
        } catch (const fb::Error& f) {
            // The other till moved the counter itself meanwhile.
            if (!fb::EsBloqueo(f))
                throw;
        }
        return Resultado::Reintentar;
    }
    if (EsContienda(e))
        return Resultado::Reintentar;
    // The engine's own text (English) comes after the till's words.
    error_ = dynamic_cast<const fb::Error*>(&e) ? kMensajeBaseRechazo.arg(texto) : texto;
    if (texto.isEmpty())
        error_ = QStringLiteral("Error al grabar el documento.");
    return Resultado::Fallo;
}

// After the commit: what lives outside the databases.
void TGrabacionDocumento::DespuesDelCommit(QChar clase, bool pruebas, TDiaOrigen& diaOrigen) {
    try {
        diaOrigen.Confirmar();
    } catch (const plataforma::Error& e) {
        // The document is stored; only the earlier day's marks are missing.
        Avisar(Avisos.Avisar, {e.Mensaje(), mtError, TAvisoCaja::Caja::Caja});
    }
    if (clase == u'S' && contexto_.Rutas.Tipo == u'L' && contexto_.TipoNumeracion == u'C' && !pruebas)
        GrabarRegistroConsecutivo(numeroFinal_);
}

void TerminarSinConexion(fb::Database& tienda, fb::Database& estacion, const TAvisar& avisar,
                         const std::function<void()>& terminar) {
    Avisar(avisar, {kMensajeConexionPerdida, mtError, TAvisoCaja::Caja::Comun});
    for (fb::Database* db : {&tienda, &estacion}) {
        try {
            db->Close();
        } catch (const std::exception&) {
            // Closing a lost connection may fail too.
        }
    }
    if (terminar)
        terminar();
}
