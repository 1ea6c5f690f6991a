/*
 * Works out levels and parents of classification codes from their length, and keeps the accounts
 * each classification has per document type. The structure is read once into a list of digit
 * counts, and the code arithmetic then needs no database. Account rows are first added with 0 in
 * each column, then edited through the grid class, whose post writes the row and passes changed
 * accounts down to the codes that start with the same text. PropagarCuenta fills only accounts
 * that are still missing, by the test in SinCuenta, so an account set lower down is kept.
 */
#include "backoffice/catalogs/Clasificaciones.h"

namespace {

const QString kClasificacion = QStringLiteral("CLASIFICACION");

}  // namespace

// ---- The code structure ------------------------------------------------------------------------------

TEstructuraClasificacion TEstructuraClasificacion::Leer(fb::Transaction& tr) {
    // The order matters because NIVEL itself is not kept: a level is known afterwards only by its
    // position in the vector, level 1 at index 0.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT NIVEL, NUMERO_DIGITOS FROM ESTRUCTURA_CLASIFICACION ORDER BY NIVEL"));
    q.ExecQuery();
    std::vector<int> digitos;
    for (; !q.Eof(); q.Next())
        digitos.push_back(q.FieldByName(QStringLiteral("NUMERO_DIGITOS")).AsInteger());
    return TEstructuraClasificacion(std::move(digitos));
}

int TEstructuraClasificacion::Longitud() const {
    int suma = 0;
    for (int d : digitos_)
        suma += d;
    return suma;
}

// Adds up the digits level by level until the sum meets the code's length. With digits 2, 2, 3 the
// sums are 2, 4, 7: "0102" has length 4 and is level 2, while "010" has length 3, is passed by the
// sum 4 and gives 0. An empty code never enters the loop, so it has no level.
int TEstructuraClasificacion::NivelDeCodigo(const QString& codigo) const {
    const int largo = int(codigo.size());
    int suma = 0;
    for (int n = 0; n < int(digitos_.size()) && largo > 0; ++n) {
        suma += digitos_[size_t(n)];
        if (suma == largo)
            return n + 1;
        if (suma > largo)
            break;
    }
    return 0;
}

QString TEstructuraClasificacion::CodigoPadre(const QString& codigo) const {
    const int nivel = NivelDeCodigo(codigo);
    if (nivel <= 1)
        return {};
    // The level is 1-based and the vector 0-based, hence the minus one. With digits 2, 2, 3,
    // "0102003" is level 3 and loses its last three characters, which leaves "0102".
    return codigo.left(codigo.size() - digitos_[size_t(nivel - 1)]);
}

bool TEstructuraClasificacion::EsUltimoNivel(const QString& codigo) const {
    // Without the test for an empty structure, level 0 would equal a size of 0 and any code would
    // pass as last level.
    return !digitos_.empty() && NivelDeCodigo(codigo) == int(digitos_.size());
}

bool HayEstructuraClasificacion(fb::Transaction& tr) {
    return fb::Contar(tr, QStringLiteral("SELECT COUNT(*) REGISTROS FROM ESTRUCTURA_CLASIFICACION")) > 0;
}

bool ExisteClasificacion(fb::Transaction& tr, const QString& codigo) {
    return fb::Contar(tr, QStringLiteral("SELECT COUNT(*) QT FROM CLASIFICACION WHERE CODIGO = :COD"),
                      {{QStringLiteral("COD"), codigo}}) > 0;
}

bool ClasificacionEnUso(fb::Transaction& tr, const QString& codigo) {
    // The match is on the exact code: products filed under a longer code that starts with this one
    // do not count.
    return !fb::Valor(
                tr, QStringLiteral("SELECT FIRST(1) CLASIFICACION FROM PRODUCTO WHERE CLASIFICACION = :CLASIFICACION"),
                {{kClasificacion, codigo}})
                .isNull();
}

// ---- Characteristic names ------------------------------------------------------------------------------

QString CampoCaracteristica(int n) { return QStringLiteral("NOM_CAR%1").arg(n); }

QString PadreExistente(fb::Transaction& tr, const TEstructuraClasificacion& estructura, const QString& codigo) {
    const QString padre = estructura.CodigoPadre(codigo);
    // A code without a parent is settled before the query, so the database is asked only about a
    // real parent code.
    return padre.isEmpty() || !ExisteClasificacion(tr, padre) ? QString() : padre;
}

TNombresCaracteristicas LeerCaracteristicas(fb::Transaction& tr, const QString& codigo) {
    // The columns are read by position below, so their order in the SELECT must stay that of the
    // array: index 0 is NOM_CAR1, index 9 is NOM_CAR10.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT NOM_CAR1,NOM_CAR2,NOM_CAR3,NOM_CAR4,NOM_CAR5,NOM_CAR6,NOM_CAR7,NOM_CAR8,"
                               "NOM_CAR9,NOM_CAR10 FROM CLASIFICACION WHERE CODIGO = :COD"));
    q.ParamByName(QStringLiteral("COD")) = codigo;
    q.ExecQuery();
    TNombresCaracteristicas nombres;
    // With no such classification the array keeps its null values, which looks the same as a
    // classification without names.
    if (!q.Eof())
        for (int n = 0; n < kCaracteristicas; ++n)
            nombres[size_t(n)] = q.FieldAt(n).AsVariant();
    return nombres;
}

// Only a null takes the parent's name; a name already set is kept. Where both are null nothing
// changes, so the result stays false if the parent has nothing to give.
bool HeredarCaracteristicas(TNombresCaracteristicas& nombres, const TNombresCaracteristicas& padre) {
    bool cambio = false;
    for (size_t n = 0; n < nombres.size(); ++n)
        if (nombres[n].isNull() && !padre[n].isNull()) {
            nombres[n] = padre[n];
            cambio = true;
        }
    return cambio;
}

// ---- Inventory accounts ------------------------------------------------------------------------------

QString NombreColumnaCuenta(TColumnaCuenta columna) {
    // These names serve as column names in the SQL text, as parameter names and as field names of
    // the grid, so they must match the table's columns exactly.
    switch (columna) {
    case TColumnaCuenta::Debito: return QStringLiteral("DEBITO");
    case TColumnaCuenta::Credito: return QStringLiteral("CREDITO");
    case TColumnaCuenta::DebitoNiif: return QStringLiteral("DEBITO_NIIF");
    case TColumnaCuenta::CreditoNiif: return QStringLiteral("CREDITO_NIIF");
    }
    return {};
}

bool SinCuenta(const QVariant& cuenta) {
    const QString texto = cuenta.isNull() ? QString() : cuenta.toString().trimmed();
    // Blanks around the text are ignored, so " 0 " is no account, but "00" is one because the
    // comparison is on text and not on the number.
    return texto.isEmpty() || texto == u"0";
}

int AgregarCuentasBase(fb::Transaction& tr, const QString& clasificacion) {
    return fb::Ejecutar(
        tr,
        QStringLiteral("INSERT INTO CUENTA_DOCUMENTO (CLASIFICACION, TIPO, DEBITO, CREDITO, DEBITO_NIIF, "
                       "CREDITO_NIIF) SELECT :CLASIFICACION, DOCUMENTO.TIPO, 0, 0, 0, 0 FROM DOCUMENTO "
                       "WHERE NOT EXISTS (SELECT CLASIFICACION FROM CUENTA_DOCUMENTO CD WHERE "
                       "CD.CLASIFICACION =:CLASIFICACION AND CD.TIPO = DOCUMENTO.TIPO)"),
        {{kClasificacion, clasificacion}});
}

// Base types are left out, so this and AgregarCuentasBase never add the same type and can run in
// either order.
int AgregarCuentasPropias(fb::Transaction& tr, const QString& clasificacion) {
    // A type may be listed both as entry and exit, and a classification
    // created again keeps the rows of its earlier life: each type once, and
    // none that is there already (the key would refuse the whole save).
    return fb::Ejecutar(
        tr,
        QStringLiteral("INSERT INTO CUENTA_DOCUMENTO (CLASIFICACION, TIPO, DEBITO, CREDITO, DEBITO_NIIF, "
                       "CREDITO_NIIF) SELECT DISTINCT :CLASIFICACION, LD.TIPO, 0, 0, 0, 0 FROM "
                       "LISTA_DOCUMENTOS LD WHERE (LD.TIPO_DOCUMENTO = 'EB' OR LD.TIPO_DOCUMENTO = 'SB') "
                       "AND NOT EXISTS (SELECT DM.TIPO FROM DOCUMENTO DM WHERE LD.TIPO = DM.TIPO) "
                       "AND NOT EXISTS (SELECT CD.TIPO FROM CUENTA_DOCUMENTO CD WHERE "
                       "CD.CLASIFICACION = :CLASIFICACION AND CD.TIPO = LD.TIPO)"),
        {{kClasificacion, clasificacion}});
}

// Gathers the codes first, then looks at each one's current account and writes only where there is
// none. If "01" passes down 1436, a "0102" holding "0" takes 1436, while a "0103" holding 1435
// keeps it.
int PropagarCuenta(fb::Transaction& tr, const QString& clasificacion, const QString& tipo, TColumnaCuenta columna,
                   const QString& cuenta) {
    const QString nombre = NombreColumnaCuenta(columna);
    // STARTING also matches the code itself, so the classification passed in is treated like those
    // below it.
    fb::Query codigos(tr.DB(), tr, QStringLiteral("SELECT CODIGO FROM CLASIFICACION WHERE CODIGO STARTING :CODIGO"));
    codigos.ParamByName(QStringLiteral("CODIGO")) = clasificacion;
    codigos.ExecQuery();
    QStringList debajo;
    for (; !codigos.Eof(); codigos.Next())
        debajo << codigos.FieldByName(QStringLiteral("CODIGO")).AsString();
    // A column name cannot be bound as a parameter, so it is put into the text; it comes from the
    // enum and not from a caller's string.
    fb::Query actual(tr.DB(), tr,
                     QStringLiteral("SELECT %1 FROM CUENTA_DOCUMENTO WHERE CLASIFICACION =:CLASIFICACION AND "
                                    "TIPO =:TIPO")
                         .arg(nombre));
    // With no MATCHING clause the row is found by the table's primary key. A classification that
    // lacks the row gets it inserted with just this one account given.
    fb::Query escribir(tr.DB(), tr,
                       QStringLiteral("UPDATE OR INSERT INTO CUENTA_DOCUMENTO(CLASIFICACION, TIPO, %1) "
                                      "VALUES(:CLASIFICACION, :TIPO, :COLUMNA)")
                           .arg(nombre));
    int escritas = 0;
    for (const QString& codigo : debajo) {
        actual.ParamByName(kClasificacion) = codigo;
        actual.ParamByName(QStringLiteral("TIPO")) = tipo;
        actual.ExecQuery();
        // A missing row reads as null and so counts as having no account.
        const QVariant tiene = actual.Eof() ? QVariant() : actual.FieldAt(0).AsVariant();
        // Closed here because the same query runs again with the next code.
        actual.Close();
        if (!SinCuenta(tiene))
            continue;
        escribir.ParamByName(kClasificacion) = codigo;
        escribir.ParamByName(QStringLiteral("TIPO")) = tipo;
        escribir.ParamByName(QStringLiteral("COLUMNA")) = cuenta;
        escribir.ExecQuery();
        ++escritas;
    }
    return escritas;
}

// All four accounts must be empty texts. A null is not equal to '' in SQL, so a row with a null
// account stays.
int BorrarCuentasVacias(fb::Transaction& tr, const QString& clasificacion) {
    return fb::Ejecutar(
        tr,
        QStringLiteral("DELETE FROM CUENTA_DOCUMENTO WHERE CLASIFICACION=:CLASIFICACION AND (DEBITO = '' "
                       "AND CREDITO = '' AND DEBITO_NIIF = '' AND CREDITO_NIIF = '')"),
        {{kClasificacion, clasificacion}});
}

// ---- The inventory-accounts grid -------------------------------------------------------------------------

TCuentasInventario::TCuentasInventario(fb::Transaction& tr) : tr_(tr) {
    // Refuses new and deleted rows, since the set of rows comes from the document types and the
    // grid only edits their accounts.
    cds_.BeforeInsert = [](datos::TDataSet&) { datos::Abort(); };
    cds_.BeforeDelete = [](datos::TDataSet&) { datos::Abort(); };
    // Written before the row is kept: a refusal leaves it in edit.
    cds_.BeforePost = [this](datos::TDataSet&) { Escribir(); };
}

void TCuentasInventario::Abrir(const QString& clasificacion) {
    cds_.Close();
    // The first half gives the base types, the second the store's own. For a type listed as both
    // 'EB' and 'SB', the row with the lowest TIPO_DOCUMENTO is the one shown, so its NOMBRE comes
    // from the 'EB' row.
    fb::Query q(tr_.DB(), tr_,
                QStringLiteral("SELECT DC.TIPO, DC.NOMBRE, CD.CLASIFICACION, CD.DEBITO, CD.CREDITO, CD.DEBITO_NIIF, "
                               "CD.CREDITO_NIIF FROM DOCUMENTO DC, CUENTA_DOCUMENTO CD WHERE (CD.TIPO = DC.TIPO AND "
                               "CD.CLASIFICACION=:CODIGO) UNION ALL SELECT LD.TIPO, LD.NOMBRE, CD.CLASIFICACION, "
                               "CD.DEBITO, CD.CREDITO, CD.DEBITO_NIIF, CD.CREDITO_NIIF FROM LISTA_DOCUMENTOS LD, "
                               "CUENTA_DOCUMENTO CD WHERE (CD.TIPO = LD.TIPO AND CD.CLASIFICACION=:CODIGO) AND NOT "
                               "EXISTS (SELECT DM.TIPO FROM DOCUMENTO DM WHERE LD.TIPO = DM.TIPO) "
                               // A type listed as entry and as exit shows once.
                               "AND NOT EXISTS (SELECT L2.TIPO FROM LISTA_DOCUMENTOS L2 WHERE L2.TIPO = LD.TIPO AND "
                               "L2.TIPO_DOCUMENTO < LD.TIPO_DOCUMENTO)"));
    q.ParamByName(QStringLiteral("CODIGO")) = clasificacion;
    q.ExecQuery();
    cds_.CargarConsulta(q);
    // Set again after each load. TIPO and CLASIFICACION locate the row when it is written, so only
    // the accounts are left open to editing.
    for (const char* campo : {"TIPO", "NOMBRE", "CLASIFICACION"})
        cds_.FieldByName(QLatin1String(campo)).SetReadOnly(true);
}

void TCuentasInventario::GrabarPendiente() {
    // Calling this with the grid closed or with no edit open does nothing. Otherwise Post fires
    // BeforePost, and through it Escribir.
    if (cds_.Active() && (cds_.State() == datos::dsEdit || cds_.State() == datos::dsInsert))
        cds_.Post();
}

// Writes the edited row first and propagates afterwards. By then the row holds its new account, so
// PropagarCuenta skips it and goes on to the codes below.
void TCuentasInventario::Escribir() {
    const auto campo = [this](const char* nombre) -> datos::TField& { return cds_.FieldByName(QLatin1String(nombre)); };
    fb::Query q(tr_.DB(), tr_,
                QStringLiteral("UPDATE CUENTA_DOCUMENTO SET DEBITO = :DEBITO, CREDITO = :CREDITO, DEBITO_NIIF = "
                               ":DEBITO_NIIF, CREDITO_NIIF = :CREDITO_NIIF WHERE TIPO = :OLD_TIPO AND "
                               "CLASIFICACION = :OLD_CLASIFICACION"));
    for (TColumnaCuenta c : kColumnasCuenta) {
        const QString nombre = NombreColumnaCuenta(c);
        // An emptied account is stored as an empty text, as the screen's
        // other editors store it.
        q.ParamByName(nombre) = cds_.FieldByName(nombre).AsString();
    }
    // The old values are those the row was read with, so the update finds the stored row by its
    // original key.
    q.ParamByName(QStringLiteral("OLD_TIPO")) = campo("TIPO").OldValue();
    q.ParamByName(QStringLiteral("OLD_CLASIFICACION")) = campo("CLASIFICACION").OldValue();
    q.ExecQuery();
    const QString clasificacion = campo("CLASIFICACION").AsString();
    const QString tipo = campo("TIPO").AsString();
    for (TColumnaCuenta c : kColumnasCuenta) {
        datos::TField& f = cds_.FieldByName(NombreColumnaCuenta(c));
        // Only a changed account goes down. Editing DEBITO from "0" to "1435" makes one call for
        // that column; the other three are left alone in the classifications below.
        if (f.AsString() != f.OldValue().toString())
            PropagarCuenta(tr_, clasificacion, tipo, c, f.AsString());
    }
}
