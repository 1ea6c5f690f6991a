/*
 * Builds a layout in memory and spells out the rows it should leave in FORMAS, so that a test can
 * store the one and compare it with the other. FormatoDePrueba and FilasEsperadasDePrueba describe
 * the same five rows from both sides: a size, font or flag changed in one must change in the
 * other. FilasDeFormato reads the real rows back in that same text form, but puts the FORMATOS row
 * in front, which the expected list does not hold. Ejecutar and TextoConNulos are small helpers
 * for preparing and reading the database.
 */
#include "tests/printing/FormatosPrueba.h"

#include "printing/Colores.h"
#include "tests/support/TestSupport.h"

namespace prueba {

using namespace impresion;

ObjetoFormato CampoDePrueba(int variable, int arriba, int izquierda, int ancho, bool hojaFin) {
    ObjetoFormato o{.clase = ClaseObjeto::Campo,
                    .nombre = QStringLiteral("Campo%1").arg(variable),
                    .arriba = arriba,
                    .izquierda = izquierda,
                    .ancho = ancho,
                    .alto = 14,
                    .color = kBlanco};
    o.fuente = {QStringLiteral("Arial"), 8, kTextoVentana, {}};
    o.variable = variable;
    o.soloHojaFinal = hojaFin;
    return o;
}

impresion::Formato FormatoDePrueba(int codigo) {
    Formato f;
    f.codigo = codigo;
    f.nombre = QStringLiteral("PRUEBA");
    f.ancho = 800;
    f.alto = 1000;
    // Every value here turns up in the first expected row: arriba 10, izquierda 40, ancho 200 and
    // alto 20 become VALOR01 to VALOR04. The accent and the line break inside the text check that
    // both survive storage.
    ObjetoFormato t{.clase = ClaseObjeto::Texto,
                    .nombre = QStringLiteral("Texto1"),
                    .arriba = 10,
                    .izquierda = 40,
                    .ancho = 200,
                    .alto = 20,
                    .bordes = true,
                    .color = kBlanco,
                    .texto = QStringLiteral("Señor\r\ncliente")};
    // LeerEstilo(5) turns the stored number into a style set; the expected row must get the same 5
    // back in VALOR07, so this checks the round trip.
    t.fuente = {QStringLiteral("Arial"), 12, kTextoVentana, LeerEstilo(5)};
    t.alineacion = Alineacion::Centro;
    f.objetos.push_back(t);

    ObjetoFormato d{.clase = ClaseObjeto::Detalle,
                    .nombre = QStringLiteral("Detalle1"),
                    .arriba = 100,
                    .izquierda = 30,
                    .ancho = 600,
                    .alto = 300,
                    .congelado = true,
                    .color = kBlanco};
    // Four flags of the grid are true (congelado, titulos, lineasHorizontales,
    // lineasVerticalesTitulo) and the rest keep their defaults, which gives the four S and three N
    // among the ESTADO columns of the expected row.
    d.formaImpresion = kDinamica;
    d.altoRenglon = 18;
    d.altoTitulo = 22;
    d.titulos = true;
    d.lineasHorizontales = true;
    d.lineasVerticalesTitulo = true;
    const struct {
        const char* titulo;
        int ancho;
        Alineacion alineacion;
        int variable;
    } columnas[] = {{"Código", 100, Alineacion::Izquierda, 400},
                    {"Nombre", 300, Alineacion::Izquierda, 401},
                    {"Valor", 200, Alineacion::Derecha, 402}};
    // The columns share fonts and colours and differ only in the four values of the table. Title
    // and data fonts differ in name, size, colour and style, so a mix-up between the two would
    // show in the stored row.
    for (const auto& c : columnas) {
        ColumnaDetalle col;
        col.titulo = QString::fromUtf8(c.titulo);
        col.ancho = c.ancho;
        col.fuente = {QStringLiteral("Arial"), 8, 0, {}};
        col.alineacion = c.alineacion;
        col.color = kBlanco;
        col.fuenteTitulo = {QStringLiteral("Courier New"), 9, 255, LeerEstilo(4)};
        col.alineacionTitulo = Alineacion::Centro;
        col.colorTitulo = 12632256;
        col.variable = c.variable;
        d.columnas.push_back(col);
    }
    f.objetos.push_back(d);
    return f;
}

QStringList FilasEsperadasDePrueba(int codigo, int usuario) {
    const QString pie = QStringLiteral(" CODIGO_USUARIO=%1").arg(usuario);
    const QString cod = QStringLiteral("CODIGO=%1 ").arg(codigo);
    // Gives the row of column n, whose CLASE is 100 + n: column 2 is stored as CLASE=102 with
    // VALOR02=2. The arg calls fill the lowest marker first, so their order must follow %1 to %5.
    // The title is added after them, outside the substitution.
    const auto columna = [&](int n, const char* titulo, int ancho, const char* alineacion, int variable) {
        return cod +
               QStringLiteral(
                   "CLASE=%1 CADENA01=Detalle1 CADENA02=Arial CADENA03=Courier New CADENA04=%2 "
                   "CADENA05=Centro VALOR02=%3 VALOR03=%4 VALOR05=8 VALOR06=0 VALOR07=0 VALOR08=9 "
                   "VALOR09=255 VALOR10=4 VALOR11=%5 VALOR12=16777215 VALOR13=12632256")
                   .arg(100 + n)
                   .arg(QLatin1String(alineacion))
                   .arg(n)
                   .arg(ancho)
                   .arg(variable) +
               pie + QStringLiteral(" TEXTO=") + QString::fromUtf8(titulo);
    };
    // The order is that of the primary key: the text, the grid, then the grid's columns from left
    // to right.
    return {
        cod +
            QStringLiteral("CLASE=1 CADENA01=Texto1 CADENA02=Arial CADENA04=Centro VALOR01=10 VALOR02=40 "
                           "VALOR03=200 VALOR04=20 VALOR05=12 VALOR06=-16777208 VALOR07=5 VALOR12=16777215 "
                           "ESTADO01=N ESTADO07=S") +
            pie + QStringLiteral(" TEXTO=Señor\r\ncliente"),
        cod +
            QStringLiteral("CLASE=4 CADENA01=Detalle1 CADENA06=Dinámica VALOR01=100 VALOR02=30 VALOR03=600 "
                           "VALOR04=300 VALOR05=18 VALOR06=22 VALOR12=16777215 ESTADO01=S ESTADO02=S ESTADO03=S "
                           "ESTADO04=N ESTADO05=N ESTADO06=S ESTADO07=N") +
            pie,
        columna(0, "Código", 100, "Izquierda", 400),
        columna(1, "Nombre", 300, "Izquierda", 401),
        columna(2, "Valor", 200, "Derecha", 402),
    };
}

QStringList FilasDeFormato(fb::Database& db, int codigo) {
    fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
    QStringList filas;
    fb::Query cabecera(db, tr,
                       QStringLiteral("SELECT NOMBRE, MODULO, CLASE, ANCHO, ALTO, CODIGO_USUARIO FROM FORMATOS "
                                      "WHERE CODIGO = :CODIGO"));
    cabecera.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
    // A loop rather than a single read, so a layout without a FORMATOS row adds no entry at all
    // instead of failing.
    for (cabecera.ExecQuery(); !cabecera.Eof(); cabecera.Next()) {
        QStringList valores;
        // NULL keeps its place as "<null>", because these values are told apart by position only.
        for (int i = 0; i < cabecera.FieldCount(); ++i)
            valores << TextoConNulos(cabecera.FieldAt(i));
        filas << valores.join(u'|');
    }
    // With SELECT * the table's own column order decides the order inside each text, and the
    // expected rows are written to match it.
    fb::Query q(db, tr, QStringLiteral("SELECT * FROM FORMAS WHERE CODIGO = :CODIGO ORDER BY INDICE_PRIMARIO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        QStringList valores;
        for (int i = 0; i < q.FieldCount(); ++i) {
            const fb::Field c = q.FieldAt(i);
            const QString nombre = c.Name();
            // NULL columns are dropped to keep the rows short; the key and the date are dropped
            // since the expected rows carry neither.
            if (!c.IsNull() && nombre != u"INDICE_PRIMARIO" && nombre != u"FECHA_SISTEMA")
                valores << nombre + u'=' + c.AsString();
        }
        filas << valores.join(u' ');
    }
    return filas;
}

QString TextoConNulos(const fb::Field& campo) { return campo.IsNull() ? QStringLiteral("<null>") : campo.AsString(); }

void Ejecutar(fb::Database& db, const QStringList& sentencias) {
    for (const QString& s : sentencias)
        db.ExecuteImmediate(s);
}

}  // namespace prueba
