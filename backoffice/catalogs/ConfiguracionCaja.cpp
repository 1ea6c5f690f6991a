/*
 * Turns stored till settings into what the configuration screens show, and writes a cashier's grid
 * layout back. Several fixed lists serve as lookup tables in which an entry's position is its
 * meaning: the field index of the capture grid, or the stored digit of a print format. Reordering
 * such a list therefore changes what existing rows mean. The layout is read and saved in the
 * caller's transaction, and the remaining routines compute from their arguments and those lists
 * alone.
 */
#include "backoffice/catalogs/ConfiguracionCaja.h"

#include "platform/Firebird.h"

namespace configuracioncaja {

const QStringList& TiposEscalonado() {
    static const QStringList tipos = {QStringLiteral("Promocion"), QStringLiteral("Cantidad"),
                                      QStringLiteral("Cliente")};
    return tipos;
}

// With "xx:Cliente:" the first three characters go, "Cliente" becomes the first item, and the two
// gaps take the missing kinds in default order: Cliente, Promocion, Cantidad.
QStringList OrdenEscalonado(const QString& escalonado) {
    QString texto = escalonado;
    // Only the right end is trimmed, because blanks at the left count among the three characters
    // dropped below.
    while (!texto.isEmpty() && texto.back().isSpace())
        texto.chop(1);
    if (texto.isEmpty())
        return TiposEscalonado();
    QStringList items(3);
    const QString resto = texto.mid(3);
    qsizetype desde = 0;
    for (int i = 0; i < 3; ++i) {
        const qsizetype fin = resto.indexOf(u':', desde);
        // Without a closing ":" the rest is ignored. "xx:Cliente" therefore yields no piece at all
        // and ends as the default order.
        if (fin < 0)
            break;
        items[i] = resto.mid(desde, fin - desde);
        desde = fin + 1;
    }
    QStringList faltan;
    // The match is exact, including case. A piece that names no known kind keeps its place, so its
    // slot is not available to a missing kind.
    for (const QString& t : TiposEscalonado())
        if (!items.contains(t))
            faltan << t;
    // Each filled slot accounts for at most one kind, so there are at least as many missing kinds
    // as gaps and no item stays empty.
    for (QString& item : items)
        if (item.isEmpty() && !faltan.isEmpty())
            item = faltan.takeFirst();
    return items;
}

const std::vector<TCampoCaptura>& CamposCaptura() {
    static const std::vector<TCampoCaptura> campos = [] {
        // The grid's default width where the layout gives none.
        constexpr int d = 64;
        // A row's place here is the field's index, which OrdenEditorCaptura and the default
        // layout's positions rely on. Add new fields at the end, and add their index to
        // OrdenEditorCaptura too.
        const struct {
            const char* campo;
            const char* titulo;
            bool visible;
            int ancho;
        } filas[] = {
            {"TEXTO", "DESCRIPCIÓN", true, 228},
            {"CANTIDAD", "CANTIDAD", true, 80},
            {"VR_UNITARIO", "VR. UNIDAD", true, 85},
            {"VR_TOTAL", "VR. TOTAL", true, 100},
            {"TF_DESCUENTO", "% DESC.", false, 58},
            {"VR_DESCUENTO", "VR. DESC.", false, 70},
            {"TF_IVA", "% IVA", false, 49},
            {"VR_IVA", "VR. IVA", false, 70},
            {"TF_CONSUMO", "% CONS.", false, d},
            {"VR_CONSUMO", "VR. CONS.", false, 70},
            {"VR_NETO", "VR. NETO", false, 90},
            {"VR_BASE", "VR. BASE", false, 90},
            {"CODIGO_CONCEPTO", "COD. INT.", false, d},
            {"SUBCODIGO", "UNIDAD", false, d},
            {"PESABLE", "¿PESABLE?", false, 64},
            {"CODIGO_BARRAS", "CODIGO BARRAS", false, 394},
            {"REFERENCIA", "REFERENCIA", false, 113},
            {"CLASIFICACION", "CLASIFICACION", false, d},
            {"DTO_TRAN_ADICIONAL", "VR. DTO. ADICIONAL", false, 108},
            {"TF_DTO_TRAN_ADICIONAL", "% DTO. ADICIONAL", false, 99},
            {"SERIAL", "SERIAL", false, 211},
            {"CLASIFICACION_NOM", "NOMBRE CLASIFICACION", false, 133},
            {"CANTIDADVEN_EMPAQUE", "CANTIDAD EMPAQUE", false, d},
            {"PESO_PRODUCTO", "PESO PRODUCTO", false, d},
            {"VR_UNIDAD_EMPAQUE", "VR.UNIDAD EN EL EMPAQUE", false, d},
        };
        std::vector<TCampoCaptura> r;
        // The captions hold accented letters and "¿", so they are decoded as UTF-8 and not as
        // Latin-1.
        for (const auto& f : filas)
            r.push_back({QString::fromUtf8(f.campo), QString::fromUtf8(f.titulo), f.visible, f.ancho});
        return r;
    }();
    return campos;
}

const std::vector<int>& OrdenEditorCaptura() {
    // Must name every index of CamposCaptura exactly once. The middle stretch puts the rates 4, 6,
    // 8 ahead of their values 5, 7, 9, then 11 (VR_BASE) ahead of 10 (VR_NETO).
    static const std::vector<int> orden = {0,  1,  2,  3,  4,  6,  8,  5,  7,  9,  11, 10, 12,
                                           13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    return orden;
}

std::vector<TColumnaPantalla> ConfiguracionPredeterminada() {
    std::vector<TColumnaPantalla> r;
    int i = 0;
    for (const TCampoCaptura& c : CamposCaptura())
        r.push_back({i++, c.campo, c.ancho, c.visible});
    return r;
}

std::vector<TColumnaPantalla> LeerConfiguracionPantalla(fb::Database& db, fb::Transaction& tr, int usuario) {
    fb::Query q(db, tr,
                QStringLiteral(" Select Posicion, Nombre_Campo, Tamano,Visible  From Configuracion Where Usuario = "
                               ":USUARIO Order By Posicion"));
    q.ParamByName(QStringLiteral("USUARIO")) = usuario;
    std::vector<TColumnaPantalla> r;
    // Fields are read by their place in the SELECT, so its column list and these indexes must
    // change together. Any Visible other than "S" reads as hidden.
    for (q.ExecQuery(); !q.Eof(); q.Next())
        r.push_back({q.FieldAt(0).AsInteger(), q.FieldAt(1).AsString().trimmed(), q.FieldAt(2).AsInteger(),
                     q.FieldAt(3).AsString().trimmed() == u"S"});
    return r;
}

void GrabarConfiguracionPantalla(fb::Database& db, fb::Transaction& tr, int usuario,
                                 const std::vector<TColumnaPantalla>& columnas) {
    // The delete must come first, or it would remove the new rows as well. If a later insert
    // fails, the old rows are already gone within tr, so the caller has to roll back to keep them.
    // An empty columnas leaves the cashier with no stored layout.
    fb::Query borrar(db, tr, QStringLiteral(" Delete from configuracion where usuario = :USUARIO"));
    borrar.ParamByName(QStringLiteral("USUARIO")) = usuario;
    borrar.ExecQuery();
    fb::Query q(db, tr,
                QStringLiteral(" Insert into configuracion (Usuario, Posicion, Nombre_Campo, Tamano,Visible) Values  "
                               "(:Usuario,:Posicion,:Nombre_campo,:Tamano,:Visible) "));
    // One statement serves all the rows, with every parameter set again on each turn. Positions
    // are stored as given, not renumbered, and they decide the order on the next read.
    for (const TColumnaPantalla& c : columnas) {
        q.ParamByName(QStringLiteral("Usuario")) = usuario;
        q.ParamByName(QStringLiteral("Posicion")) = c.posicion;
        q.ParamByName(QStringLiteral("Nombre_campo")) = c.campo;
        q.ParamByName(QStringLiteral("Tamano")) = c.tamano;
        q.ParamByName(QStringLiteral("Visible")) = c.visible ? QStringLiteral("S") : QStringLiteral("N");
        q.ExecQuery();
    }
}

// The default layout's visible widths add up to 493, which gives 521 and no growth. A sum of 400
// gives 428, so the editor takes 520 and the description column grows by 92.
TAjusteAncho AjustarAncho(int sumaVisibles) {
    const int ancho = 28 + sumaVisibles;
    if (ancho >= kAnchoMinimoEditor)
        return {ancho, 0};
    return {kAnchoMinimoEditor, kAnchoMinimoEditor - ancho};
}

TClaseVariable ClaseVariable(const QString& tipo) {
    // Trimming and upper-casing let padded or lower-case codes match, so " v " is a number.
    const QString t = tipo.trimmed().toUpper();
    if (t == u"0" || t == u"T")
        return TClaseVariable::Texto;
    if (t == u"1" || t == u"V")
        return TClaseVariable::Numero;
    if (t == u"5" || t == u"F")
        return TClaseVariable::Fecha;
    return TClaseVariable::Otra;
}

// The index of a pattern is the digit stored in FORMATO, and PatronConDecimales depends on the
// same positions.
const QStringList& PatronesNumericos() {
    static const QStringList p = {QStringLiteral("###,###,###"),    QStringLiteral("###,###,##0"),
                                  QStringLiteral("###,###,###.##"), QStringLiteral("###,###,###.00"),
                                  QStringLiteral("###,###,##0.##"), QStringLiteral("###,###,##0.00")};
    return p;
}

const QStringList& PatronesFecha() {
    static const QStringList p = {QStringLiteral("dd/mm/aa"),  QStringLiteral("dd/mm/aaaa"),
                                  QStringLiteral("mm/dd/aa"),  QStringLiteral("mm/dd/aaaa"),
                                  QStringLiteral("aay/mm/dd"), QStringLiteral("aaaa/mm/dd")};
    return p;
}

const QStringList& FormatosTexto() {
    static const QStringList p = {QStringLiteral("Normal"), QStringLiteral("Mayusculas"), QStringLiteral("Minusculas")};
    return p;
}

// For tipo "V" and formato "3" the result is "###,###,###.00"; for formato "9" it is "9" itself.
QString TextoFormato(const QString& tipo, const QString& formato, const QString& formatoTexto) {
    const auto de = [](const QStringList& lista, const QString& digito) {
        bool ok = false;
        // Text that is not a whole number leaves ok false, so it comes back unchanged instead of
        // being taken as entry 0.
        const int i = digito.trimmed().toInt(&ok);
        return ok && i >= 0 && i < lista.size() ? lista.at(i) : digito;
    };
    switch (ClaseVariable(tipo)) {
    case TClaseVariable::Numero: return de(PatronesNumericos(), formato);
    case TClaseVariable::Fecha: return de(PatronesFecha(), formato);
    case TClaseVariable::Texto:
        // A blank text case counts as "0" and shows "Normal". Numbers and dates have no such
        // default, so a blank format stays blank.
        return de(FormatosTexto(), formatoTexto.trimmed().isEmpty() ? QStringLiteral("0") : formatoTexto);
    case TClaseVariable::Otra: break;
    }
    return formato;
}

// Indexes 2 to 5 are the entries of PatronesNumericos with a decimal point; 0 and 1 have none.
bool PatronConDecimales(int indice) { return indice >= 2 && indice <= 5; }

bool ConTextoFinal(int variable) { return variable == 301 || variable == 311 || variable == 313; }

}  // namespace configuracioncaja
