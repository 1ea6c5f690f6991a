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
#include <algorithm>

#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

const std::array<const char*, 8> kEtiquetasFormaPago = {
    "       Efectivo: ", " Tarjeta débito: ", "Tarjeta crédito: ",   "         Cheque: ",
    "          Bonos: ", "        Crédito: ", "Abonos Separación: ", "          Vales: "};

QString Texto(const datos::TDataSet& ds, const QString& campo) {
    const datos::TField* f = ds.FindField(campo);
    return f ? f->AsString() : QString();
}
double Real(const datos::TDataSet& ds, const QString& campo) {
    const datos::TField* f = ds.FindField(campo);
    return f ? f->AsFloat() : 0;
}
qint64 Entero(const datos::TDataSet& ds, const QString& campo) {
    const datos::TField* f = ds.FindField(campo);
    return f ? f->AsLargeInt() : 0;
}

// One value of the first row of a statement (null when none).
QVariant Leer(fb::Database& db, fb::Transaction& tr, const QString& sql, const QVariantMap& parametros = {}) {
    fb::Query q(db, tr, sql);
    for (auto it = parametros.begin(); it != parametros.end(); ++it)
        q.ParamByName(it.key()) = it.value();
    q.ExecQuery();
    return q.Eof() ? QVariant() : q.FieldAt(0).AsVariant();
}
void Ejecutar(fb::Database& db, fb::Transaction& tr, const QString& sql, const QVariantMap& parametros) {
    fb::Query q(db, tr, sql);
    for (auto it = parametros.begin(); it != parametros.end(); ++it)
        q.ParamByName(it.key()) = it.value();
    q.ExecQuery();
}

// The store counter (an ALMACEN column) a store-numbered invoice draws from.
QString ColumnaContador(qint64 tipoFactura, bool contingencia, const QString& tipoContingencia) {
    if (contingencia)
        return tipoContingencia == QLatin1String("V") ? QStringLiteral("CONSECUTIVO_FACTURAD_FE")
                                                      : QStringLiteral("CONSECUTIVO_FACTURA_FE");
    return tipoFactura == 2 ? QStringLiteral("CONSECUTIVO_FACTURAD") : QStringLiteral("CONSECUTIVO_FACTURA");
}

QString MensajeDe(const std::exception& e) {
    if (const auto* p = dynamic_cast<const plataforma::Error*>(&e))
        return p->Mensaje();
    return QString::fromLocal8Bit(e.what());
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

bool EsSinConexion(const std::exception& e, const QString& texto) {
    const auto* f = dynamic_cast<const fb::Error*>(&e);
    return (f && fb::EsConexionPerdida(*f)) || texto.contains(kTextoConexionPerdida);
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
        const double valor = RedondearA(0, Real(maestro, QStringLiteral("MODALIDAD%1").arg(n)));
        if (valor <= 0)
            continue;
        const QString& nombre = almacen.NombreFormaPago[size_t(n - 1)];
        if (n > 1)
            cadena += u'\r';
        cadena += (nombre.trimmed().isEmpty() ? QString::fromUtf8(kEtiquetasFormaPago[size_t(n - 1)])
                                              : nombre + QStringLiteral(": ")) +
                  FormatFloat(QStringLiteral(",0.00"), valor);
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
        if (Entero(ds, QStringLiteral("MODALIDAD_PAGO")) == 3)
            cadena += Texto(ds, QStringLiteral("NOMBRE_ENTIDAD")) + u':' +
                      FormatFloat(QStringLiteral(",0.00"), Real(ds, QStringLiteral("VALOR"))) + u'\r';
    if (ds.BookmarkValid(marca))
        ds.GotoBookmark(marca);
    return cadena.left(250);
}

void GrabarComisionTarjeta(const datos::TDataSet& maestro, const datos::TDataSet& pagos, fb::Database& estacion,
                           fb::Transaction& tr) {
    if (!pagos.Active() || pagos.IsEmpty())
        return;
    auto& ds = const_cast<datos::TDataSet&>(pagos);
    const double neto = Real(maestro, QStringLiteral("TOTAL_NETO"));
    const double iva = Real(maestro, QStringLiteral("TOTAL_IVA"));
    fb::Query entidad(estacion, tr,
                      QStringLiteral("SELECT MANEJA_COMISION, PORCENTAJE_COMISION, PORCENTAJE_RETEFUENTE, "
                                     "PORCENTAJE_RETEIVA, PORCENTAJE_RETEICA FROM ENTIDAD WHERE CODIGO =:ENTIDAD"));
    fb::Query ins(estacion, tr,
                  QStringLiteral("INSERT INTO COMISION_TARJETA(COT_NUMERO_FACTURA, COT_TIPO_FACTURA, COT_FECHA, "
                                 "COT_CAJA, COT_MODALIDAD_PAGO, COT_ENTIDAD, COT_VALOR_PAGADO, COT_POR_IVA, COT_IVA, "
                                 "COT_COMISION, COT_RETEFUENTE, COT_RETEIVA, COT_RETEICA, COT_VALOR_FINAL) "
                                 "VALUES(:NUMERO_FACTURA, :TIPO_FACTURA, :FECHA, :CAJA, :MODALIDAD_PAGO, :ENTIDAD, "
                                 ":VALOR_PAGADO, :POR_IVA, :IVA, :COMISION, :RETEFUENTE, :RETEIVA, :RETEICA, "
                                 ":VALOR_FINAL)"));
    const auto redondear = [](double v) { return RedondearA(0, v); };
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const qint64 medio = Entero(ds, QStringLiteral("MODALIDAD_PAGO"));
        const double valor = Real(ds, QStringLiteral("VALOR"));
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
        ins.ParamByName(QStringLiteral("NUMERO_FACTURA")).SetString(Texto(maestro, QStringLiteral("NUMERO_FACTURA")));
        ins.ParamByName(QStringLiteral("TIPO_FACTURA")).SetInteger(Entero(maestro, QStringLiteral("TIPO_FACTURA")));
        const datos::TField* fecha = maestro.FindField(QStringLiteral("FECHA"));
        ins.ParamByName(QStringLiteral("FECHA"))
            .SetDate(fecha && !fecha->IsNull() ? fecha->AsDate() : plataforma::Hoy());
        ins.ParamByName(QStringLiteral("CAJA")).SetInteger(Entero(maestro, QStringLiteral("CAJA")));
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
bool GuardadaEnSuDia(const TCapturaVenta& captura, const QString& numero) {
    const datos::TField* fecha = captura.CdsMaestro.FindField(QStringLiteral("FECHA"));
    if (!fecha || fecha->IsNull() || DMPrincipal->EnModoPruebas())
        return false;
    const QDate dia = fecha->AsDate();
    if (!dia.isValid() || dia == DMPrincipal->DiaInicio())
        return false;
    const QString archivo = QFileInfo(basedatos::ArchivoBaseCaja(QStringLiteral("."), RegRutas.Caja, dia)).fileName();
    if (!QFileInfo::exists(plataforma::Ruta({RegRutas.BaseDatos, archivo})))
        return false;
    try {
        // A save of that day stopped between its two phases is settled first.
        const fb::Conexion conexion = DMPrincipal->ConexionArchivoLocal(archivo);
        fb::ResolverTransaccionesEnLimbo(conexion, {DMPrincipal->ConexionAdmin()});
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
bool GuardadaEnTienda(const TCapturaVenta& captura, const QString& numero) {
    if (RegRutas.Tipo != u'C')
        return false;
    fb::Database& tienda = DMPrincipal->IBDtbAdmin;
    fb::Transaction tr(tienda, fb::Transaction::Modo::SoloLectura);
    tr.StartTransaction();
    const QVariantMap parametros{
        {QStringLiteral("NUMERO"), numero},
        {QStringLiteral("RESERVA"),
         numero + u'-' + QString::number(Entero(captura.CdsMaestro, QStringLiteral("TIPO_FACTURA")))},
        {QStringLiteral("CAJA"), RegRutas.Caja.toInt()}};
    return !Leer(tienda, tr,
                 QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM MOVIMIENTOM WHERE "
                                "NUMERO_FACTURA = :NUMERO AND CAJA = :CAJA) OR EXISTS (SELECT 1 FROM CONSECUTIVO "
                                "WHERE NUMERO_FACTURA IN (:NUMERO, :RESERVA) AND CAJA = :CAJA)"),
                 parametros)
                .isNull();
}

}  // namespace

bool CopiaYaGuardada(const TCapturaVenta& captura) {
    const QString numero = Texto(captura.CdsMaestro, QStringLiteral("NUMERO_FACTURA"));
    return !numero.isEmpty() &&
           (ExisteFacturaEstacion(numero) || GuardadaEnSuDia(captura, numero) || GuardadaEnTienda(captura, numero));
}

unsigned long EsperaReintento(int reintento) {
    const int base = std::min(kEsperaReintentoTope, kEsperaReintentoInicial << std::clamp(reintento - 1, 0, 16));
    // Between half the step and the whole of it: tills that met at one
    // number do not come back at the same moment.
    return static_cast<unsigned long>(base / 2 + int(QRandomGenerator::global()->bounded(base / 2 + 1)));
}

bool TGrabacionDocumento::ModoPruebas() const {
    return DatosCaja.PruebasFE == QLatin1String("S") || DatosCaja.PruebasFEE == QLatin1String("S");
}

bool TGrabacionDocumento::NumeradoPorAlmacen() const {
    const qint64 tipo = Entero(captura_.CdsMaestro, QStringLiteral("TIPO_FACTURA"));
    return (tipo == 1 && TipoNumeracion == u'A') || tipo == 2 ||
           ((tipo == 3 || tipo == 4) &&
            (captura_.TipoContingencia == QLatin1String("P") || captura_.TipoContingencia == QLatin1String("V")));
}

bool TGrabacionDocumento::Grabar(QChar clase) {
    datos::TClientDataSet& m = captura_.CdsMaestro;
    error_.clear();
    intentos_ = 0;
    numeroFinal_.clear();
    // 1. A return keeps no empty lines.
    if (clase == u'D') {
        datos::TClientDataSet& d = captura_.CdsDetalle;
        d.DisableControls();
        auto habilitar = qScopeGuard([&d] { d.EnableControls(); });
        d.First();
        while (!d.Eof()) {
            if (Entero(d, QStringLiteral("CODIGO_CONCEPTO")) == 0 && Texto(d, QStringLiteral("TEXTO")).isEmpty())
                d.Delete();
            else
                d.Next();
        }
        d.Last();
    }
    // 2. The number the tender showed.
    numeroMostrado_ = Texto(m, QStringLiteral("NUMERO_FACTURA"));
    bool electronico = false;
    Resultado r = Resultado::Reintentar;
    while (r == Resultado::Reintentar) {
        if (++intentos_ > kIntentosGrabacion) {
            error_ = kMensajeSinConsecutivo;
            MensajeOpciones(kMensajeSinConsecutivo, kTituloCaja, mtError, mbOK);
            r = Resultado::Fallo;
            break;
        }
        if (intentos_ > 1)
            QThread::msleep(EsperaReintento(intentos_ - 1));
        r = Intento(clase, electronico);
    }
    // The credit dialog sets the plan again for another try.
    VentaACredito = false;
    if (r == Resultado::SinConexion)
        return false;
    if (r == Resultado::Fallo) {
        // Whatever refused the save is told here, from every screen that
        // saves (the counters' own message is out already).
        if (!error_.isEmpty() && error_ != kMensajeSinConsecutivo)
            MensajeDlg(error_, kTituloCaja, mtError, mbOK);
        // Back to the number the tender shows, for the next try.
        m.Edit();
        m.FieldByName(QStringLiteral("NUMERO_FACTURA")).SetAsString(numeroMostrado_);
        m.Post();
        return false;
    }
    // The stamping and what waits for it, the document already stored.
    if (DespuesDeGuardar && DespuesDeGuardar(clase, numeroFinal_) == 1)
        electronico = true;
    // 17. The tender tells a number other than the one it showed.
    if (numeroFinal_ != numeroMostrado_ && AvisoConsecutivo)
        AvisoConsecutivo(kMensajeConsecutivoUsado.arg(numeroMostrado_, numeroFinal_));
    // 21. Thanks on the pole display.
    if (Agradecer)
        Agradecer();
    // 22. Print.
    if (Imprimir && !Imprimir(clase, electronico ? 1 : 0, false))
        MensajeOpciones(kMensajeErrorImpresion, kTituloCaja, mtError, mbOK);
    return true;
}

TGrabacionDocumento::Resultado TGrabacionDocumento::Intento(QChar clase, bool& electronico) {
    datos::TClientDataSet& m = captura_.CdsMaestro;
    fb::Database& estacion = DMPrincipal->IBDtbEstacion;
    fb::Database& tienda = DMPrincipal->IBDtbAdmin;
    // Whatever the capture left pending goes; the save has its own transaction.
    for (fb::Transaction* t : {&DMPrincipal->IBTranEstacion, &DMPrincipal->IBTranAdmin})
        if (t->InTransaction())
            t->Rollback();
    fb::Transaction tr(estacion, tienda, fb::Transaction::Modo::LecturaConfirmada, EsperaBloqueo);
    const TBasesDocumento bases{estacion, tr, tienda, tr};
    const bool pruebas = ModoPruebas();
    const bool enRed = RegRutas.Tipo == u'C';
    const qint64 tipoFactura = Entero(m, QStringLiteral("TIPO_FACTURA"));
    const qint32 almacen = DatosAlmacen.Codigo;
    QString numero = numeroMostrado_;
    QString reservaRechazada;
    QString contadorNota;  // the debit-note counter this save took
    contadorLeido_.clear();
    contadorCaja_.clear();
    TDiaOrigen diaOrigen;
    const TDevolucionOtroDia otroDia = DevolucionOtroDia(captura_);
    // The payment rows as the tender left them: the change taken off the
    // cash is put back when the save does not store the document.
    std::optional<std::vector<QVariantList>> pagosAntes;
    const auto reponerPagos = qScopeGuard([&] {
        if (pagosAntes && !guardado_)
            ReponerPagos(captura_.CdsModalidadPago, *pagosAntes);
    });
    guardado_ = false;
    try {
        tr.StartTransaction();
        // 3. The till-side number.
        if (clase == u'S' && (tipoFactura == 1 || tipoFactura == 4) && !pruebas) {
            if (!captura_.EsContingencia) {
                const bool porPartes = TipoNumeracion == u'A' ? DatosAlmacen.Si(QStringLiteral("CONSECUTIVOXPARTES"))
                                                              : DatosCaja.ConsecutivoXPartes == QLatin1String("S");
                if (!porPartes) {
                    numero = NumeroFacturaLibre(bases, numeroMostrado_);
                } else if (TipoNumeracion == u'C') {
                    contadorCaja_ =
                        Leer(estacion, tr, QStringLiteral("SELECT CONSECUTIVO_FACTURA CONSECUTIVO FROM CAJA"))
                            .toString();
                    numero = DatosCaja.PrefijoFactura + contadorCaja_;
                    const qint64 existe =
                        Leer(estacion, tr,
                             QStringLiteral("SELECT COUNT(NUMERO_FACTURA) EXISTE FROM MOVIMIENTOM WHERE NUMERO_FACTURA "
                                            "=:FACTURA AND TIPO_FACTURA =:TIPO"),
                             {{QStringLiteral("FACTURA"), numero}, {QStringLiteral("TIPO"), tipoFactura}})
                            .toLongLong();
                    if (existe > 0) {
                        contadorCaja_ = SiguienteNumero(contadorCaja_);
                        Ejecutar(estacion, tr, QStringLiteral("UPDATE CAJA SET CONSECUTIVO_FACTURA =:CONSECUTIVO"),
                                 {{QStringLiteral("CONSECUTIVO"), contadorCaja_}});
                        numero = DatosCaja.PrefijoFactura + contadorCaja_;
                    }
                }
            } else if (captura_.TipoContingencia == QLatin1String("C")) {
                contadorCaja_ =
                    Leer(estacion, tr,
                         QStringLiteral("SELECT CONSECUTIVO_FACTURA_FE CONSECUTIVO FROM CAJA WHERE CODIGO =:CODIGO"),
                         {{QStringLiteral("CODIGO"), RegRutas.Caja.toInt()}})
                        .toString();
                numero = DatosCaja.PrefijoFacturaFE + contadorCaja_;
            }
        }
        // 4. The payment summaries.
        m.Edit();
        m.FieldByName(QStringLiteral("CADENA_MODALIDAD")).SetAsString(CadenaModalidad(m, DatosAlmacen));
        m.FieldByName(QStringLiteral("CADENA_MODALIDAD_TARJETA"))
            .SetAsString(CadenaModalidadTarjeta(captura_.CdsModalidadPago));
        if (VentaACredito && !captura_.CdsCredito.IsEmpty()) {
            captura_.CdsCredito.First();
            m.FieldByName(QStringLiteral("VR_FINANCIACION_TOTAL"))
                .SetAsFloat(Real(captura_.CdsCredito, QStringLiteral("VRT_INTCTE")));
            m.FieldByName(QStringLiteral("VR_PAGO_TOTAL"))
                .SetAsFloat(Real(captura_.CdsCredito, QStringLiteral("VRT_TOTAL")));
            double inicial = 0;
            for (int n = 1; n <= 5; ++n)
                inicial += Real(m, QStringLiteral("MODALIDAD%1").arg(n));
            m.FieldByName(QStringLiteral("VR_CUOTA_INICIAL")).SetAsFloat(inicial);
        }
        m.Post();
        // 5. The store-wide number and its reservation.
        if (clase == u'S' && !pruebas && NumeradoPorAlmacen()) {
            if (enRed) {
                const QString columna =
                    ColumnaContador(tipoFactura, captura_.EsContingencia, captura_.TipoContingencia);
                contadorLeido_ =
                    Leer(tienda, tr,
                         QStringLiteral("SELECT %1 CONSECUTIVO FROM ALMACEN WHERE CODIGO = :ALMACEN").arg(columna),
                         {{QStringLiteral("ALMACEN"), almacen}})
                        .toString();
                QString prefijo;
                if (captura_.EsContingencia)
                    prefijo = DatosAlmacen.Texto(captura_.TipoContingencia == QLatin1String("V")
                                                     ? QStringLiteral("PREFIJO_FACTURAD_FE")
                                                     : QStringLiteral("PREFIJO_FACTURA_FE"));
                else if (tipoFactura == 2 && DatosAlmacen.Si(QStringLiteral("CONSECUTIVOXPARTESD")))
                    prefijo = DatosAlmacen.Texto(QStringLiteral("PREFIJO_FACTURAD"));
                else if (tipoFactura != 2 && DatosAlmacen.Si(QStringLiteral("CONSECUTIVOXPARTES")))
                    prefijo = DatosAlmacen.Texto(QStringLiteral("PREFIJO_FACTURA"));
                NumeroReservado = prefijo + contadorLeido_;
                if (!ReservarConsecutivo(tienda, tr, NumeroReservado + u'-' + QString::number(tipoFactura),
                                         DatosCajero.Codigo, DatosTurno.Codigo)) {
                    reservaRechazada = columna;
                    throw plataforma::Error(QStringLiteral("Consecutivo reservado por otra caja."));
                }
            }
            numero = NumeroReservado;
        }
        // A debit note of a networked till: the number its store's counter
        // gives now, not the one read when the note was opened (another
        // till may have stored that one meanwhile). The counter row stays
        // locked until the commit, so a second till's note waits for this
        // one and then takes the next number.
        if (clase == u'N' && !pruebas && enRed) {
            const TConsecutivoNotaDebito consecutivo = LeerConsecutivoNotaDebito(tienda, tr, almacen, true);
            if (consecutivo.Consecutivo.isEmpty())
                throw plataforma::Error(kMensajeNotaDebitoSinConsecutivo);
            contadorNota = consecutivo.Consecutivo;
            numero = consecutivo.Numero();
        }
        numeroFinal_ = numero;
        // 7. and 8. The header's dates and e-document fields, and its number.
        m.Edit();
        m.FieldByName(QStringLiteral("NUMERO_FACTURA")).SetAsString(numero);
        QDate vencimiento = plataforma::Hoy();
        if (VentaACredito && !captura_.CdsCredito.IsEmpty()) {
            captura_.CdsCredito.First();
            const QDate primera = captura_.CdsCredito.FieldByName(QStringLiteral("FECHA_VENCE")).AsDate();
            if (primera.isValid())
                vencimiento = primera;
        }
        m.FieldByName(QStringLiteral("FECHA_VENCIMIENTO")).SetAsDate(vencimiento);
        if (!Texto(m, QStringLiteral("OPERATION_TYPE")).isEmpty()) {
            m.FieldByName(QStringLiteral("PREFIJO_FE")).SetAsString(DatosVenta.PrefijoDocumento);
            m.FieldByName(QStringLiteral("MODULO_FE")).SetAsInteger(DatosVenta.ModuloDocumento);
            m.FieldByName(QStringLiteral("CLASE_FE")).SetAsInteger(DatosVenta.ClaseDocumento);
            const QString estandar = Texto(m, QStringLiteral("ESTANDARDIAN"));
            if (estandar == QLatin1String("07") || estandar == QLatin1String("08"))
                m.FieldByName(QStringLiteral("OPERATION_TYPE")).SetAsString(QStringLiteral("20"));
        }
        m.Post();
        // 9. The document into the station file.
        const TDestinoMovimiento destino{&estacion, &tr, &otroDia, &diaOrigen};
        const bool detallado = DatosAlmacen.Si(QStringLiteral("DATOS_MODALIDAD_PAGO"));
        const auto escribir = [&](QChar c, datos::TDataSet& ds, datos::TDataSet* pagos) {
            GrabarMovimiento(c, ds, pagos, almacen, numero, true, detallado, qint16(tipoFactura), error_, destino);
            if (!error_.isEmpty())
                throw plataforma::Error(error_);
        };
        escribir(u'M', m, nullptr);
        escribir(u'T', captura_.CdsDetalle, nullptr);
        escribir(u'K', captura_.CdsKit, nullptr);
        pagosAntes = ValoresPago(captura_.CdsModalidadPago);
        escribir(u'R', m, &captura_.CdsModalidadPago);
        escribir(u'B', captura_.CdsBases, nullptr);
        GrabarResumenVenta(estacion, tr, numero);
        if (DespuesDeEscribir)
            DespuesDeEscribir(bases);
        // 10. The copy to the store, with the document or not at all.
        if (CopiarVentaAlGuardar(DatosVenta.ControlExistencia, RegRutas.Tipo, DatosCaja.PruebasFE,
                                 DatosCaja.PruebasFEE) &&
            !TransferirVentaDesdeCaja(estacion, tienda, numero, tr)) {
            // The copy told its own failure; a store no longer reachable is
            // the lost network's.
            fb::Transaction prueba(tienda, fb::Transaction::Modo::SoloLectura);
            fb::Query q(tienda, prueba, QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
            q.ExecQuery();
            q.Close();
            prueba.Commit();
            tr.Rollback();
            return Resultado::Fallo;
        }
        // 11. to 16. Receivables, stamping, links and serials.
        if (clase == u'S' || clase == u'D')
            ConfigurarDocumentoElectronico(captura_, clase);
        if (PasosDocumento)
            electronico = PasosDocumento(clase, bases, numero) == 1;
        // 18. The counters.
        const QString turno = Texto(m, QStringLiteral("TURNO"));
        const QString usuario = Texto(m, QStringLiteral("USUARIO"));
        if (clase == u'S' && !pruebas) {
            const auto almacenA = [&](const QString& columna, const QString& valor) {
                Ejecutar(tienda, tr,
                         QStringLiteral("UPDATE ALMACEN SET %1 =:CONSECUTIVO WHERE CODIGO = :ALMACEN").arg(columna),
                         {{QStringLiteral("CONSECUTIVO"), valor}, {QStringLiteral("ALMACEN"), almacen}});
            };
            const auto cajaAmbas = [&](const QString& columna, const QString& valor) {
                Ejecutar(tienda, tr,
                         QStringLiteral("UPDATE CAJA SET %1 =:CONSECUTIVO WHERE CODIGO =:CAJA").arg(columna),
                         {{QStringLiteral("CONSECUTIVO"), valor}, {QStringLiteral("CAJA"), RegRutas.Caja.toInt()}});
                Ejecutar(estacion, tr, QStringLiteral("UPDATE CAJA SET %1 =:CONSECUTIVO").arg(columna),
                         {{QStringLiteral("CONSECUTIVO"), valor}});
            };
            if (captura_.EsContingencia) {
                if (captura_.TipoContingencia == QLatin1String("P"))
                    almacenA(QStringLiteral("CONSECUTIVO_FACTURA_FE"), SiguienteNumero(contadorLeido_));
                else if (captura_.TipoContingencia == QLatin1String("V"))
                    almacenA(QStringLiteral("CONSECUTIVO_FACTURAD_FE"), SiguienteNumero(contadorLeido_));
                else if (captura_.TipoContingencia == QLatin1String("C"))
                    cajaAmbas(QStringLiteral("CONSECUTIVO_FACTURA_FE"), SiguienteNumero(contadorCaja_));
            } else if (tipoFactura == 1) {
                const bool porPartes = TipoNumeracion == u'A' ? DatosAlmacen.Si(QStringLiteral("CONSECUTIVOXPARTES"))
                                                              : DatosCaja.ConsecutivoXPartes == QLatin1String("S");
                if (!porPartes)
                    AvanzarConsecutivoFactura(bases, numero, qint32(turno.toInt()), qint32(usuario.toInt()));
                else if (TipoNumeracion == u'A')
                    almacenA(QStringLiteral("CONSECUTIVO_FACTURA"), SiguienteNumero(contadorLeido_));
                else
                    cajaAmbas(QStringLiteral("CONSECUTIVO_FACTURA"), SiguienteNumero(contadorCaja_));
            } else if (tipoFactura == 2) {
                almacenA(QStringLiteral("CONSECUTIVO_FACTURAD"), DatosAlmacen.Si(QStringLiteral("CONSECUTIVOXPARTESD"))
                                                                     ? SiguienteNumero(contadorLeido_)
                                                                     : IncrementarCodigo(NumeroReservado));
            }
        } else if ((clase == u'S' || clase == u'D') && pruebas) {
            const bool fe = DatosCaja.PruebasFE == QLatin1String("S");
            const QString columna =
                clase == u'S'
                    ? (fe ? QStringLiteral("PRUEBAS_CONS_INI_FACT_FE") : QStringLiteral("PRUEBAS_CONS_INI_FACT_FEE"))
                    : (fe ? QStringLiteral("PRUEBAS_CONS_INI_NC_FE") : QStringLiteral("PRUEBAS_CONS_INI_NC_FEE"));
            const QString valor =
                Leer(estacion, tr, QStringLiteral("SELECT %1 CONSECUTIVO FROM CAJA").arg(columna)).toString();
            Ejecutar(estacion, tr, QStringLiteral("UPDATE CAJA SET %1 =:CONSECUTIVO").arg(columna),
                     {{QStringLiteral("CONSECUTIVO"), SiguienteNumero(valor.isEmpty() ? QStringLiteral("0") : valor)}});
        } else if (clase == u'N' && !pruebas) {
            // Past the number the note took (a till connected by files
            // keeps the note's own number and moves the counter on).
            const QString actual =
                enRed ? contadorNota : LeerConsecutivoNotaDebito(tienda, tr, almacen, false).Consecutivo;
            const QString siguiente = SiguienteNumero(actual.isEmpty() ? QStringLiteral("0") : actual);
            for (fb::Database* db : {&tienda, &estacion})
                Ejecutar(*db, tr,
                         QStringLiteral(
                             "UPDATE ALMACEN SET CONSECUTIVO_NOTADEBITO_FE = :CONSECUTIVO WHERE CODIGO = :ALMACEN"),
                         {{QStringLiteral("CONSECUTIVO"), siguiente}, {QStringLiteral("ALMACEN"), almacen}});
        }
        // 19. A return's number in the store's registry of numbers.
        if (clase == u'D' && enRed && !pruebas)
            ReservarConsecutivo(tienda, tr, numero, qint32(usuario.toInt()), qint32(turno.toInt()));
        // 20. Card commissions.
        if (clase == u'S')
            GrabarComisionTarjeta(m, captura_.CdsModalidadPago, estacion, tr);
        // The copy that survives a crash from here on names the stored number.
        if (GuardarCopia)
            GuardarCopia();
        tr.Commit();
        guardado_ = true;
    } catch (const std::exception& e) {
        const QString texto = MensajeDe(e);
        try {
            if (tr.InTransaction())
                tr.Rollback();
        } catch (const std::exception&) {
            // A lost connection has nothing left to roll back.
        }
        if (EsSinConexion(e, texto)) {
            TerminarSinConexion(tienda, estacion, TerminarPrograma);
            return Resultado::SinConexion;
        }
        if (!reservaRechazada.isEmpty()) {
            // Past the number another till holds, for this save's next run.
            const bool sinPartes =
                !captura_.EsContingencia && !DatosAlmacen.Si(tipoFactura == 2 ? QStringLiteral("CONSECUTIVOXPARTESD")
                                                                              : QStringLiteral("CONSECUTIVOXPARTES"));
            try {
                fb::Transaction propia(tienda, fb::Transaction::Modo::LecturaConfirmada,
                                       fb::Transaction::kEsperaPredeterminada);
                propia.StartTransaction();
                Ejecutar(
                    tienda, propia,
                    QStringLiteral("UPDATE ALMACEN SET %1 =:CONSECUTIVO WHERE CODIGO = :ALMACEN").arg(reservaRechazada),
                    {{QStringLiteral("CONSECUTIVO"),
                      sinPartes ? IncrementarCodigo(NumeroReservado) : SiguienteNumero(contadorLeido_)},
                     {QStringLiteral("ALMACEN"), almacen}});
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
    try {
        diaOrigen.Confirmar();
    } catch (const plataforma::Error& e) {
        // The document is stored; only the earlier day's marks are missing.
        MensajeOpciones(e.Mensaje(), kTituloCaja, mtError, mbOK);
    }
    if (clase == u'S' && RegRutas.Tipo == u'L' && TipoNumeracion == u'C' && !pruebas)
        GrabarRegistroConsecutivo(numeroFinal_);
    return Resultado::Guardado;
}

bool ConexionPerdida(const std::exception& e) { return EsSinConexion(e, MensajeDe(e)); }

void TerminarSinConexion(fb::Database& tienda, fb::Database& estacion, const std::function<void()>& terminar) {
    MensajeDlg(kMensajeConexionPerdida, {}, mtError, mbOK);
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
