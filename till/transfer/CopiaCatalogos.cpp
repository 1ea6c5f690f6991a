#include "till/transfer/CopiaCatalogos.h"

#include "common/BloqueTransferencia.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/transfer/ColumnasTransferencia.h"
#include "till/transfer/TransferirTabla.h"

#include <QCryptographicHash>
#include <QUuid>

#include <vector>

namespace {

// A record with more copies than this is renewed by a whole copy, which
// keeps the station's check of its rows' transactions short.
constexpr qsizetype kMaximoTransacciones = 32;
// When the store deleted rows, the keys are counted in ranges of this many
// values of their first column (a whole number); up to so many ranges whose
// counts differ are then read, more and the keys are read whole.
constexpr qint64 kAnchoTramo = 256;
constexpr qsizetype kMaximoTramos = 64;
// CLAVE_COPIA_CATALOGO.CLAVE.
constexpr int kLargoClave = 400;

QHash<QString, int> Formatos(fb::Database& db, fb::Transaction& tr) {
    QHash<QString, int> formatos;
    fb::Query q(db, tr,
                QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), COALESCE(RDB$FORMAT, 0) FROM RDB$RELATIONS "
                               "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"));
    for (q.ExecQuery(); !q.Eof(); q.Next())
        formatos.insert(q.FieldAt(0).AsString(), q.FieldAt(1).AsInteger());
    return formatos;
}

QString Numero(double valor) { return QString::number(valor, 'f', 0); }

bool EsTexto(const TColumnaTransferencia& c) {
    return c.tipo.startsWith(QLatin1String("CHAR")) || c.tipo.startsWith(QLatin1String("VARCHAR"));
}

// The characters a key column takes in its text form (below).
int LargoEnClave(const TColumnaTransferencia& c) {
    if (!EsTexto(c))
        return 41;
    const qsizetype abre = c.tipo.indexOf(u'('), cierra = c.tipo.indexOf(u')');
    const int largo = abre < 0 || cierra < abre ? 0 : c.tipo.mid(abre + 1, cierra - abre - 1).toInt();
    return largo <= 0 ? kLargoClave + 1 : largo + 7;
}

// A key as one text, the same for the store's values read into the block's
// variables and for the station's columns: texts without their trailing
// blanks (the engine's comparison ignores them) and led by their length, so
// no value can pass for two.
QString TextoClave(const std::vector<TColumnaTransferencia>& clave, const QString& prefijo) {
    QStringList partes;
    for (const TColumnaTransferencia& c : clave) {
        const QString x = prefijo + c.nombre;
        partes << (EsTexto(c)
                       ? QStringLiteral("CHAR_LENGTH(TRIM(TRAILING FROM %1)) || ':' || TRIM(TRAILING FROM %1)").arg(x)
                       : QStringLiteral("CAST(%1 AS VARCHAR(40))").arg(x));
    }
    return partes.join(QStringLiteral(" || '|' || "));
}

QString CondicionClave(const std::vector<TColumnaTransferencia>& clave) {
    QStringList partes;
    for (const TColumnaTransferencia& c : clave)
        partes << QStringLiteral("%1 = :%1").arg(c.nombre);
    return partes.join(QStringLiteral(" AND "));
}

QString Cuenta() { return basedatos::NombreCuenta(basedatos::CuentaBaseDatos::Administrador); }

// The station's primary key of a table (its column names in order), in the
// order of the copy's column list entries it names; empty when the table has
// none, a key column is not in the list or the key is too long for
// CLAVE_COPIA_CATALOGO.
std::vector<TColumnaTransferencia> ClaveDeLista(const QStringList& nombres,
                                                const std::vector<TColumnaTransferencia>& columnas) {
    std::vector<TColumnaTransferencia> clave;
    int largo = 0;
    for (const QString& nombre : nombres) {
        const auto c = std::find_if(columnas.begin(), columnas.end(),
                                    [&](const TColumnaTransferencia& x) { return x.nombre == nombre; });
        if (c == columnas.end())
            return {};
        clave.push_back(*c);
        largo += LargoEnClave(*c) + 5;
    }
    return largo > kLargoClave ? std::vector<TColumnaTransferencia>() : clave;
}

}  // namespace

TCopiaCatalogos::TCopiaCatalogos(fb::Database& almacen, fb::Database& estacion, fb::Transaction& tr, bool vaciar)
    : almacen_(almacen),
      estacion_(estacion),
      tr_(tr),
      vaciar_(vaciar) {
    if (!tr_.InTransaction())
        tr_.StartTransaction();
    conRegistro_ = fb::Contar(estacion_, tr_,
                              QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN "
                                             "('COPIA_CATALOGO', 'COPIA_CATALOGO_TRANSACCION', "
                                             "'CLAVE_COPIA_CATALOGO')")) == 3;
    if (!conRegistro_)
        return;
    conCopia_ = fb::HayFila(estacion_, tr_,
                            QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                           "'COPIA_CATALOGO' AND RDB$FIELD_NAME = 'COPIA'"));
    if (conCopia_)
        copia_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // Read before the copy's own reading of the store starts: every
        // transaction the copy may not see is at least this old.
        fb::Transaction lectura(almacen_, fb::Transaction::Modo::LecturaConfirmada);
        fb::Query q(almacen_, lectura,
                    QStringLiteral("SELECT CAST(MINVALUE(MON$OLDEST_ACTIVE, MON$OLDEST_SNAPSHOT) AS DOUBLE "
                                   "PRECISION), TRIM(MON$DATABASE_NAME) || '|' || CAST(MON$CREATION_DATE AS "
                                   "VARCHAR(30)) FROM MON$DATABASE"));
        q.ExecQuery();
        marca_ = q.FieldAt(0).AsDouble();
        origen_ = q.FieldAt(1).AsString().left(300);
        q.Close();
        formatosOrigen_ = Formatos(almacen_, lectura);
        lectura.Commit();
    }
    bono_ = ClienteDesdeBono(almacen_, 1);
    formatosCaja_ = Formatos(estacion_, tr_);
    {
        fb::Query q(estacion_, tr_,
                    QStringLiteral("SELECT TRIM(C.RDB$RELATION_NAME), TRIM(S.RDB$FIELD_NAME) FROM "
                                   "RDB$RELATION_CONSTRAINTS C JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = "
                                   "C.RDB$INDEX_NAME WHERE C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY 1, "
                                   "S.RDB$FIELD_POSITION"));
        for (q.ExecQuery(); !q.Eof(); q.Next())
            clavesCaja_[q.FieldAt(0).AsString()] << q.FieldAt(1).AsString();
        q.Close();
        // A unique index besides the primary key: a changed row's new values
        // may collide with another changed row's old ones until that one is
        // gone.
        q.SetSQL(
            QStringLiteral("SELECT DISTINCT TRIM(I.RDB$RELATION_NAME) FROM RDB$INDICES I WHERE "
                           "I.RDB$UNIQUE_FLAG = 1 AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS C "
                           "WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME AND C.RDB$CONSTRAINT_TYPE = "
                           "'PRIMARY KEY')"));
        for (q.ExecQuery(); !q.Eof(); q.Next())
            otrasUnicas_ << q.FieldAt(0).AsString();
    }
    transaccion_ = fb::Valor(estacion_, tr_,
                             QStringLiteral("SELECT CAST(CURRENT_TRANSACTION AS DOUBLE PRECISION) FROM RDB$DATABASE"))
                       .toDouble();
    LeerRegistros();
}

void TCopiaCatalogos::LeerRegistros() {
    fb::Query q(estacion_, tr_,
                QStringLiteral("SELECT TRIM(TABLA), ORIGEN, FORMATO_ORIGEN, FORMATO_CAJA, LISTA, MARCA, FILAS%1 FROM "
                               "COPIA_CATALOGO")
                    .arg(conCopia_ ? QStringLiteral(", COPIA") : QString()));
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        Registro& r = registros_[q.FieldAt(0).AsString()];
        r.origen = q.FieldAt(1).AsString();
        r.formatoOrigen = q.FieldAt(2).AsInteger();
        r.formatoCaja = q.FieldAt(3).AsInteger();
        r.lista = q.FieldAt(4).AsString().trimmed();
        r.marca = q.FieldAt(5).AsDouble();
        r.filas = q.FieldAt(6).AsInteger();
        if (conCopia_)
            r.copia = q.FieldAt(7).AsString().trimmed();
    }
    q.Close();
    q.SetSQL(QStringLiteral("SELECT TRIM(TABLA), TRANSACCION FROM COPIA_CATALOGO_TRANSACCION"));
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        const auto r = registros_.find(q.FieldAt(0).AsString());
        if (r != registros_.end())
            r->transacciones << q.FieldAt(1).AsDouble();
    }
}

std::vector<TColumnaTransferencia> TCopiaCatalogos::Clave(const QString& tabla) const {
    return ClaveDeLista(clavesCaja_.value(tabla), ColumnasTransferencia(tabla));
}

QString TCopiaCatalogos::FirmaLista(const QString& tabla) const {
    // The list, the key and the form of the copy's blocks: a change of any
    // makes the station's rows those of another copy.
    const auto clave = Clave(tabla);
    QString texto = ListaColumnasTransferencia(tabla) + QStringLiteral("|1|");
    for (const auto& c : clave)
        texto += c.nombre + u',';
    return QString::fromLatin1(QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha1).toHex());
}

std::vector<QVariantList> TCopiaCatalogos::FilasBloque(const QString& texto, double marca) const {
    fb::Query q(estacion_, tr_, texto);
    EnlazarFuenteCopia(q, DireccionOrigen(almacen_, 1), basedatos::ClaveAdministrador());
    if (marca >= 0)
        q.Enlazar({{QStringLiteral("QVP_MARCA"), marca}});
    q.ExecQuery();
    std::vector<QVariantList> filas = q.Filas();
    q.Close();
    return filas;
}

void TCopiaCatalogos::PrepararCopiaEntera(const QString& tabla) {
    if (vaciar_ || conRegistro_)
        VaciarTablaCatalogo(estacion_, tabla, tr_);
    if (conRegistro_)
        Olvidar(tabla);
}

void TCopiaCatalogos::Copiar(const QString& tabla) {
    const bool porCambios = conRegistro_ && !(bono_ && tabla == QLatin1String("CLIENTE")) && !Clave(tabla).empty();
    if (porCambios) {
        const auto r = registros_.constFind(tabla);
        const bool vigente = r != registros_.constEnd() && r->origen == origen_ &&
                             r->formatoOrigen == formatosOrigen_.value(tabla, -2) &&
                             r->formatoCaja == formatosCaja_.value(tabla, -2) && r->lista == FirmaLista(tabla) &&
                             r->marca <= marca_ && !r->transacciones.isEmpty() &&
                             r->transacciones.size() < kMaximoTransacciones;
        if (vigente && CopiarPorCambios(tabla, *r))
            return;
    }
    CopiarEntera(tabla);
    if (porCambios) {
        CopiadaEntera(tabla);
    } else if (conRegistro_) {
        Olvidar(tabla);
        if (seguir_)
            cambios_[tabla] = {};
    }
}

void TCopiaCatalogos::CopiarEntera(const QString& tabla) {
    if (vaciar_ || conRegistro_)
        VaciarTablaCatalogo(estacion_, tabla, tr_);
    TransferirTabla(almacen_, estacion_, tabla, 1, {}, QStringLiteral("I"), &tr_);
}

void TCopiaCatalogos::CopiadaEntera(const QString& tabla) {
    Registrar(tabla, true);
    if (seguir_)
        cambios_[tabla] = {QString(), copia_, {}};
}

bool TCopiaCatalogos::SoloFilasDeCopias(const QString& tabla, const Registro& r) const {
    QStringList transacciones;
    for (double t : r.transacciones)
        transacciones << Numero(t);
    fb::Query q(estacion_, tr_,
                QStringLiteral("SELECT COUNT(*), COUNT(IIF(RDB$RECORD_VERSION IN (%1), NULL, 1)) FROM %2")
                    .arg(transacciones.join(QStringLiteral(", ")), tabla));
    q.ExecQuery();
    return q.FieldAt(0).AsInteger() == r.filas && q.FieldAt(1).AsInteger() == 0;
}

int TCopiaCatalogos::QuitarBajasConocidas(const QString& tabla, const Registro& r, std::vector<QVariantList>& claves) {
    const auto pista = pista_.constFind(tabla);
    if (pista == pista_.constEnd() || pista->origen != r.origen || pista->marca != r.marca)
        return 0;
    // The station file copied from the same record just found these keys
    // gone from the store: gone they are (a key the store took again since
    // has a version from the mark up, and the changed rows write it back).
    const auto clave = Clave(tabla);
    fb::Query q(estacion_, tr_, QStringLiteral("DELETE FROM %1 WHERE %2").arg(tabla, CondicionClave(clave)));
    int quitadas = 0;
    for (const QVariantList& valores : pista->claves) {
        QVariantMap parametros;
        for (size_t c = 0; c < clave.size(); ++c)
            parametros.insert(clave[c].nombre, valores.value(qsizetype(c)));
        q.Enlazar(parametros);
        q.ExecQuery();
        quitadas += q.RowsAffected();
        claves.push_back(valores);
    }
    return quitadas;
}

QString TCopiaCatalogos::BloqueCambiadas(const QString& tabla) const {
    const auto columnas = ColumnasTransferencia(tabla);
    const auto clave = Clave(tabla);
    const QString cuenta = Cuenta();
    const QString nulos = ReemplazosNulos(columnas, true);
    const QString nulosClave = ReemplazosNulos(clave, true);
    const bool seguida = seguir_;
    QString salidas = QStringLiteral("BORRADAS INTEGER, INSERTADAS INTEGER, FILAS INTEGER");
    QString escrita;  // a followed table's written key goes out as a row
    for (const TColumnaTransferencia& c : clave) {
        salidas += QStringLiteral(", QVS_%1 %2").arg(c.nombre, c.tipo);
        if (seguida)
            escrita += QStringLiteral("        QVS_%1 = :%1;\n").arg(c.nombre);
    }
    if (seguida)
        escrita += QStringLiteral("        SUSPEND;\n");
    const QString contadores = QStringLiteral(
        "DECLARE VARIABLE QV_BORRADAS INTEGER = 0;\nDECLARE VARIABLE QV_INSERTADAS INTEGER = 0;\n"
        "DECLARE VARIABLE QV_N INTEGER = 0;\n");
    const QString cambiadas = QStringLiteral(" FROM ") + tabla + QStringLiteral(" WHERE RDB$RECORD_VERSION >= :MARCA");
    const QString entradas = QStringLiteral("MARCA := :QVP_MARCA");
    const QString borrar =
        QStringLiteral("        DELETE FROM %1 WHERE %2;\n        QV_BORRADAS = QV_BORRADAS + ROW_COUNT;\n")
            .arg(tabla, CondicionClave(clave));
    const QString insertar =
        QStringLiteral("        INSERT INTO %1 (%2) VALUES(%3);\n        QV_INSERTADAS = QV_INSERTADAS + 1;\n")
            .arg(tabla, UnirColumnas(columnas, QStringLiteral(", ")),
                 UnirColumnas(columnas, QStringLiteral(", "), QStringLiteral(":"))) +
        escrita;
    // Then the store's count, at the same moment of its reading, in the
    // last row (the key's outputs null).
    const std::vector<TColumnaTransferencia> cuenta1 = {{QStringLiteral("QV_N"), QStringLiteral("INTEGER")}};
    QString contar = LecturaBloqueCopia(QStringLiteral("SELECT COUNT(*) FROM ") + tabla, cuenta1, cuenta);
    contar.remove(0, contar.indexOf(u'\n') + 1);  // its BEGIN: the block's body goes on
    QString sinClave;
    for (const TColumnaTransferencia& c : clave)
        sinClave += QStringLiteral("    QVS_%1 = NULL;\n").arg(c.nombre);
    const QString final = contar + QStringLiteral("        FILAS = QV_N;\n    END\n") + sinClave +
                          QStringLiteral(
                              "    BORRADAS = QV_BORRADAS;\n    INSERTADAS = QV_INSERTADAS;\n    "
                              "SUSPEND;\nEND");
    const QString marca = QStringLiteral(", QVP_MARCA DOUBLE PRECISION = :QVP_MARCA");
    QString texto = CabeceraBloqueCopia(columnas, marca, salidas) + contadores;
    const QString leerCambiadas =
        LecturaBloqueCopia(QStringLiteral("SELECT ") + UnirColumnas(columnas, QStringLiteral(", ")) + cambiadas,
                           columnas, cuenta, entradas);
    // The rows written since the mark replace those of their keys: in one
    // pass, or, with another unique index, all the old rows out first.
    if (!otrasUnicas_.contains(tabla))
        return texto + leerCambiadas + QStringLiteral("        ") + nulos + u'\n' + borrar + insertar +
               QStringLiteral("    END\n") + final;
    QString segunda = leerCambiadas;
    segunda.remove(0, segunda.indexOf(u'\n') + 1);  // its BEGIN: one body for both loops
    return texto +
           LecturaBloqueCopia(QStringLiteral("SELECT ") + UnirColumnas(clave, QStringLiteral(", ")) + cambiadas, clave,
                              cuenta, entradas) +
           QStringLiteral("        ") + nulosClave + u'\n' + borrar + QStringLiteral("    END\n") + segunda +
           QStringLiteral("        ") + nulos + u'\n' + insertar + QStringLiteral("    END\n") + final;
}

TCopiaCatalogos::Cambiadas TCopiaCatalogos::CopiarCambiadas(const QString& tabla, const Registro& r) {
    std::vector<QVariantList> filas = FilasBloque(BloqueCambiadas(tabla), r.marca);
    Cambiadas c;
    if (filas.empty())
        return c;
    const QVariantList cuentas = filas.back();
    filas.pop_back();
    c.borradas = cuentas.value(0).toInt();
    c.insertadas = cuentas.value(1).toInt();
    c.filasTienda = cuentas.value(2).toInt();
    for (QVariantList& f : filas)
        c.claves.push_back(f.mid(3));
    return c;
}

std::pair<QString, QString> TCopiaCatalogos::TramosDistintos(const QString& tabla) const {
    // With a whole number first in the key, only the keys of the ranges of
    // that number whose counts differ, read through the primary key's index
    // on both sides; otherwise every key.
    const auto clave = Clave(tabla);
    const TColumnaTransferencia& primera = clave.front();
    if (primera.tipo != QLatin1String("INTEGER") && primera.tipo != QLatin1String("SMALLINT"))
        return {QString(), QStringLiteral(" QV_T WHERE")};
    // The store's value as the copy turns it into the station's.
    const QString tramo =
        QStringLiteral("FLOOR(COALESCE(CAST(%1 AS %2), 0) / %3)").arg(primera.nombre, primera.tipo).arg(kAnchoTramo);
    const std::vector<TColumnaTransferencia> cuenta2 = {
        {QStringLiteral("QV_TRAMO"), QStringLiteral("DOUBLE PRECISION")},
        {QStringLiteral("QV_N"), QStringLiteral("INTEGER")}};
    QHash<qint64, int> cuentas;
    for (const QVariantList& f : FilasBloque(
             CabeceraBloqueCopia(cuenta2, {}, QStringLiteral("TRAMO DOUBLE PRECISION, FILAS INTEGER")) +
             LecturaBloqueCopia(QStringLiteral("SELECT %1, COUNT(*) FROM %2 GROUP BY 1").arg(tramo, tabla), cuenta2,
                                Cuenta()) +
             QStringLiteral("        TRAMO = QV_TRAMO;\n        FILAS = QV_N;\n        SUSPEND;\n    END\nEND")))
        cuentas[qint64(f.value(0).toDouble())] -= f.value(1).toInt();
    fb::Query q(estacion_, tr_,
                QStringLiteral("SELECT FLOOR(%1 / %2), COUNT(*) FROM %3 GROUP BY 1")
                    .arg(primera.nombre)
                    .arg(kAnchoTramo)
                    .arg(tabla));
    for (q.ExecQuery(); !q.Eof(); q.Next())
        cuentas[qint64(q.FieldAt(0).AsDouble())] += q.FieldAt(1).AsInteger();
    q.Close();
    QStringList tienda, caja;
    for (auto c = cuentas.cbegin(); c != cuentas.cend(); ++c) {
        if (c.value() == 0)
            continue;
        const QString desde = QString::number(c.key() * kAnchoTramo);
        const QString hasta = QString::number(c.key() * kAnchoTramo + kAnchoTramo - 1);
        tienda << QStringLiteral("%1 BETWEEN %2 AND %3").arg(primera.nombre, desde, hasta);
        caja << QStringLiteral("QV_T.%1 BETWEEN %2 AND %3").arg(primera.nombre, desde, hasta);
    }
    if (tienda.size() > kMaximoTramos)
        return {QString(), QStringLiteral(" QV_T WHERE")};
    return {QStringLiteral(" WHERE ") + tienda.join(QStringLiteral(" OR ")),
            QStringLiteral(" QV_T WHERE (") + caja.join(QStringLiteral(" OR ")) + QStringLiteral(") AND")};
}

std::vector<QVariantList> TCopiaCatalogos::QuitarBorradas(const QString& tabla) {
    // The keys the store holds now, compared: each stale row goes and its
    // key is given back (the template's copy after this one drops the same
    // rows without looking for them).
    const auto clave = Clave(tabla);
    const auto [enTienda, enCaja] = TramosDistintos(tabla);
    QStringList salidasClave, copiaClave;
    for (const TColumnaTransferencia& c : clave) {
        salidasClave << QStringLiteral("QVS_%1 %2").arg(c.nombre, c.tipo);
        copiaClave << QStringLiteral("QVS_%1 = :%1;").arg(c.nombre);
    }
    return FilasBloque(
        CabeceraBloqueCopia(clave, {}, salidasClave.join(QStringLiteral(", "))) +
        LecturaBloqueCopia(QStringLiteral("SELECT ") + UnirColumnas(clave, QStringLiteral(", ")) +
                               QStringLiteral(" FROM ") + tabla + enTienda,
                           clave, Cuenta()) +
        QStringLiteral("        ") + ReemplazosNulos(clave, true) +
        QStringLiteral("\n        INSERT INTO CLAVE_COPIA_CATALOGO (CLAVE) VALUES (%1);\n    END\n")
            .arg(TextoClave(clave, QStringLiteral(":"))) +
        QStringLiteral("    FOR SELECT %1 FROM %2 NOT EXISTS (SELECT 1 FROM CLAVE_COPIA_CATALOGO QV_C "
                       "WHERE QV_C.CLAVE = %3) INTO %4 DO\n    BEGIN\n        DELETE FROM %5 WHERE %6;\n"
                       "        %7\n        SUSPEND;\n    END\n    DELETE FROM CLAVE_COPIA_CATALOGO;\nEND")
            .arg(UnirColumnas(clave, QStringLiteral(", "), QStringLiteral("QV_T.")), tabla + enCaja,
                 TextoClave(clave, QStringLiteral("QV_T.")),
                 UnirColumnas(clave, QStringLiteral(", "), QStringLiteral(":")), tabla, CondicionClave(clave),
                 copiaClave.join(u' ')));
}

bool TCopiaCatalogos::CopiarPorCambios(const QString& tabla, const Registro& r) {
    // The station's rows must all be a recorded copy's, none deleted since.
    if (!SoloFilasDeCopias(tabla, r))
        return false;
    TCambiosCatalogo cambios{r.copia, copia_, {}};
    int filas = r.filas - QuitarBajasConocidas(tabla, r, cambios.claves);
    int insertadas = 0;
    try {
        Cambiadas c = CopiarCambiadas(tabla, r);
        insertadas = c.insertadas;
        filas += c.insertadas - c.borradas;
        cambios.claves.insert(cambios.claves.end(), c.claves.begin(), c.claves.end());
        if (filas != c.filasTienda) {
            // Rows the store deleted, or whose key changed.
            const std::vector<QVariantList> borradas = QuitarBorradas(tabla);
            filas -= int(borradas.size());
            TBajasCatalogo& bajas = bajas_[tabla];
            bajas.origen = r.origen;
            bajas.marca = r.marca;
            bajas.claves.insert(bajas.claves.end(), borradas.begin(), borradas.end());
            cambios.claves.insert(cambios.claves.end(), borradas.begin(), borradas.end());
        }
        if (filas != c.filasTienda) {
            // Not the store's rows after all: the whole table, as a copy
            // without a record would.
            CopiarEntera(tabla);
            CopiadaEntera(tabla);
            return true;
        }
    } catch (const ErrorTransferencia&) {
        throw;
    } catch (const plataforma::Error& e) {
        throw ErrorTransferencia(kErrorHaciaCaja + e.Mensaje());
    }
    registros_[tabla].filas = filas;
    // A copy that wrote no row leaves no transaction of its own in the table.
    Registrar(tabla, false, insertadas > 0);
    if (seguir_)
        cambios_[tabla] = std::move(cambios);
    return true;
}

void TCopiaCatalogos::Registrar(const QString& tabla, bool entera, bool escribio) {
    const int filas = entera ? fb::Contar(estacion_, tr_, QStringLiteral("SELECT COUNT(*) FROM ") + tabla)
                             : registros_.value(tabla).filas;
    QVariantMap valores = {{QStringLiteral("TABLA"), tabla},
                           {QStringLiteral("ORIGEN"), origen_},
                           {QStringLiteral("FORMATO_ORIGEN"), formatosOrigen_.value(tabla, -1)},
                           {QStringLiteral("FORMATO_CAJA"), formatosCaja_.value(tabla, -1)},
                           {QStringLiteral("LISTA"), FirmaLista(tabla)},
                           {QStringLiteral("MARCA"), marca_},
                           {QStringLiteral("FILAS"), filas}};
    if (conCopia_)
        valores.insert(QStringLiteral("COPIA"), copia_);
    fb::Ejecutar(
        estacion_, tr_,
        QStringLiteral("UPDATE OR INSERT INTO COPIA_CATALOGO (TABLA, ORIGEN, FORMATO_ORIGEN, FORMATO_CAJA, "
                       "LISTA, MARCA, FILAS%1) VALUES (:TABLA, :ORIGEN, :FORMATO_ORIGEN, :FORMATO_CAJA, :LISTA, "
                       ":MARCA, :FILAS%2) MATCHING (TABLA)")
            .arg(conCopia_ ? QStringLiteral(", COPIA") : QString(), conCopia_ ? QStringLiteral(", :COPIA") : QString()),
        valores);
    if (entera)
        fb::Ejecutar(estacion_, tr_, QStringLiteral("DELETE FROM COPIA_CATALOGO_TRANSACCION WHERE TABLA = :TABLA"),
                     {{QStringLiteral("TABLA"), tabla}});
    if (!entera && !escribio)
        return;
    fb::Ejecutar(estacion_, tr_,
                 QStringLiteral("UPDATE OR INSERT INTO COPIA_CATALOGO_TRANSACCION (TABLA, TRANSACCION) VALUES "
                                "(:TABLA, :TRANSACCION) MATCHING (TABLA, TRANSACCION)"),
                 {{QStringLiteral("TABLA"), tabla}, {QStringLiteral("TRANSACCION"), transaccion_}});
}

void TCopiaCatalogos::Olvidar(const QString& tabla) {
    for (const char* registro : {"COPIA_CATALOGO", "COPIA_CATALOGO_TRANSACCION"})
        fb::Ejecutar(estacion_, tr_, QStringLiteral("DELETE FROM %1 WHERE TABLA = :TABLA").arg(QLatin1String(registro)),
                     {{QStringLiteral("TABLA"), tabla}});
}
