/*
 * Keeps the table names and captions in fixed arrays and serves them in two ways: as name lists
 * built once, and as captions looked up by an index from 1. Both come from the same arrays, so a
 * position in a list and its caption index always differ by one. The sale tables are a separate
 * list, written out by name.
 */
#include "till/transfer/TablasTransferencia.h"

#include <array>

namespace {

struct Tabla {
    const char* nombre;
    const char16_t* titulo;  // null: the table has no caption of its own
};

// The order is the contract: moving or inserting a row shifts the index of those after it. The
// size must change with the rows, since a missing row would leave a null nombre and so an empty
// table name in the list.
constexpr std::array<Tabla, 37> kCatalogo = {{
    {"ALMACEN", u"Almacen"},
    {"CAJA", u"Cajas"},
    {"CLIENTE", u"Clientes"},
    {"FORMAS", u"Estructura Formatos de Impresión"},
    {"FORMATOS", u"Formatos de Impresión"},
    {"SERVICIO", u"Servicios"},
    {"FUNCIONXTECLA", u"Funciones por Teclas"},
    {"TURNO", u"Turnos"},
    {"UNIDAD", u"Tipos de Unidad"},
    {"USUARIO", u"Usuarios"},
    {"PRODUCTO", u"Productos"},
    {"KIT_PLANTILLA", u"Plantillas de Kit"},
    {"PARAMETROS_GENERALES", u"Parametros Generales"},
    {"ENTIDAD", u"Entidades de Pagos"},
    {"DESCUENTO_LOTE", u"Descuentos por Lote"},
    {"PRODUCTOS_VARIABLES", u"Variables de Inc. al Costo"},
    {"VARIABLES", u"Variables de Impresión"},
    {"PROMOCION", u"Promociones"},
    {"APLICAR_PROMOCION", nullptr},
    {"USUARIOXMODALIDAD_PAGO", u"Usuario por Modalidad de Pago"},
    {"DENOMINACION", u"Denominaciones"},
    {"MAIL_PARAMETROS", u"Parámetros para envio de correo"},
    {"CLASIFICACION", u"Clasificaciones"},
    {"IMPUESTOS", u"Impuestos"},
    {"CANTIDADXUNIDAD_EMPAQUE", nullptr},
    {"CODIGO_COMPUESTO", nullptr},
    {"CODIGO_COMPUESTO_ART", nullptr},
    {"CODIGO_COMPUESTO_DET", nullptr},
    {"CONCEPTOS_RETIRO", nullptr},
    {"DESCUENTO_TOTAL_FACTURA", nullptr},
    {"FEL_DATOS_ADICIONALES", nullptr},
    {"FEL_DOCUMENTOS", nullptr},
    {"FEL_NOTIFICACIONES", nullptr},
    {"FEL_PARAMETROS", nullptr},
    {"FEL_PAR_CONEXION", nullptr},
    {"RETE_CREE", nullptr},
    {"FECHA_EXENCION_IVA", nullptr},
}};

// CLIENTE is here too, at index 8 with another caption than in the catalog, where it is index 3,
// so an index means nothing without its list.
constexpr std::array<Tabla, 18> kMovimiento = {{
    {"MOVIMIENTOM", u"Movimiento Maestro Ventas"},
    {"MOVIMIENTO_MODPAGOS", u"Movimiento Modalidad de Pago"},
    {"MOVIMIENTO_BASES", u"Movimiento Bases de IVA"},
    {"RETIRO_PARCIALD", u"Detalle de Retiro Parcial"},
    {"RETIRO_PARCIALM", u"Maestro de Retiro Parcial"},
    {"RESUMEND", u"Movimiento Resumen Ventas"},
    {"RESUMEND_KIT", u"Movimiento Resumen de Kit"},
    {"CLIENTE", u"Información Clientes"},
    {"BITACORA_TURNOS", u"Maestro de Bitacora de Turnos"},
    {"ABONO_PARCIALD", u"Detalle de Ingreso Adicional"},
    {"ABONO_PARCIALM", u"Maestro de Ingreso Adicional"},
    {"CUADERNO_CLIENTES", u"Movimiento Clientes"},
    {"BITACORA_TURNOSD", u"Detalle de Bitacora de Turnos"},
    {"MOVIMIENTOD", u"Movimiento Detalle Ventas"},
    {"COMISION_TARJETA", nullptr},
    {"FEL_CONTROL_DOCS", nullptr},
    {"CARTERAM", nullptr},
    {"CARTERAD", nullptr},
}};

template <size_t N>
QStringList Nombres(const std::array<Tabla, N>& lista) {
    QStringList nombres;
    for (const Tabla& t : lista)
        nombres << QString::fromLatin1(t.nombre);
    return nombres;
}

// Writes titulo only when there is a caption. In the catalog, index 18 gives "Promociones"; index
// 19 has a null one, so a loop still shows "Promociones" there.
template <size_t N>
void Titulo(const std::array<Tabla, N>& lista, qint16 indice, QString& titulo) {
    // The lower bound is tested first because index 0 would pass the upper one and then wrap
    // around in the subtraction.
    if (indice >= 1 && size_t(indice) <= N && lista[size_t(indice) - 1].titulo)
        titulo = QString::fromUtf16(lista[size_t(indice) - 1].titulo);
}

}  // namespace

const QStringList& TablasCatalogo() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const QStringList tablas = Nombres(kCatalogo);
    return tablas;
}

const QStringList& TablasMovimiento() {
    static const QStringList tablas = Nombres(kMovimiento);
    return tablas;
}

const QStringList& TablasVenta() {
    // These names also stand in kMovimiento, in the same relative order, but are typed again here:
    // a rename there must be repeated by hand.
    static const QStringList tablas = {QStringLiteral("MOVIMIENTOM"),      QStringLiteral("MOVIMIENTO_MODPAGOS"),
                                       QStringLiteral("MOVIMIENTO_BASES"), QStringLiteral("RESUMEND"),
                                       QStringLiteral("RESUMEND_KIT"),     QStringLiteral("MOVIMIENTOD")};
    return tablas;
}

void NombreTablaCatalogo(qint16 indice, QString& titulo) { Titulo(kCatalogo, indice, titulo); }
void NombreTablaMovimiento(qint16 indice, QString& titulo) { Titulo(kMovimiento, indice, titulo); }
