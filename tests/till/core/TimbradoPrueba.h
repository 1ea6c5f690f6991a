#pragma once
// The e-invoicing rows a started till needs to stamp its documents at save
// against the loopback fake provider: the document definitions and the
// provider in force in the station file, a small template with its mapping
// and the provider's methods in the common database, the provider's
// connection parameters, short time-outs, and the test run's certificate.
#include "tests/relay/ProveedorFalso.h"
#include "tests/till/core/CajaPrueba.h"

#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "common/UtilidadesBaseDatos.h"
#include "platform/Registro.h"
#include "till/einvoice/ConfiguracionFE.h"
#include "till/einvoice/ServicioFE.h"

namespace prueba {

inline const QByteArray kPlantillaTimbrado = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<FACTURA>\n  <E01 Serie=\"\" Folio=\"\" Fecha=\"\" "
    "TipoDeComprobante=\"\" Subtotal=\"\" Descuento=\"\"/>\n  <E02 NIT=\"\" Nombre=\"\"/>\n</FACTURA>\n");

// definiciones: FEL_DOCUMENTOS rows "(FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO,
// FDO_CLASE, FDO_MODO_TRANSMISION, FDO_PREFIJO, FDO_MODULO,
// FDO_ESTANDAR_DIAN, FDO_CLASE_FACTURA)". Also sets QUORVI_CA_FILE.
inline void PrepararTimbrado(const fb::Conexion& estacion, const fb::Conexion& comun, const QStringList& definiciones) {
    for (const QString& d : definiciones)
        EjecutarEn(estacion,
                   QStringLiteral("INSERT INTO FEL_DOCUMENTOS (FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO, FDO_CLASE, "
                                  "FDO_MODO_TRANSMISION, FDO_PREFIJO, FDO_MODULO, FDO_ESTANDAR_DIAN, "
                                  "FDO_CLASE_FACTURA) VALUES ") +
                       d);
    EjecutarEn(estacion, QStringLiteral("INSERT INTO FEL_PARAMETROS (FPA_COD_PROVEEDOR, FPA_ESTADO, FPA_FECHA_INICIO, "
                                        "FPA_CONTINGENCIA, FPA_MODO, FPA_MODO_EQUIVALENTE, FPA_COPIAR_XML, "
                                        "FPA_COPIAR_PDF) VALUES (1, 1, %1, 0, 1, 1, 0, 0)")
                             .arg(FechaAPeriodo(QDate(2020, 1, 1))));
    for (int metodo : {kMetodoFactura, kMetodoNotaCredito}) {
        EjecutarEn(comun,
                   QStringLiteral("DELETE FROM FEL_ORG_DATOS WHERE FOD_COD_PROVEEDOR = 1 AND FOD_COD_METODO = %1")
                       .arg(metodo));
        EjecutarEn(comun, QStringLiteral("UPDATE OR INSERT INTO FEL_METODOS (FEM_COD_PROVEEDOR, FEM_CODIGO, FEM_RUTA, "
                                         "FEM_PARAMETROS) VALUES (1, %1, '/cofidi4_ws_co', "
                                         "'<#Prm:1#>;<#Prm:2#>;<#Prm:3#>;<#Con:X#>;<#Con:FACTURA#>;<#Docu#>') "
                                         "MATCHING (FEM_COD_PROVEEDOR, FEM_CODIGO)")
                              .arg(metodo));
        for (const char* m :
             {"'E01', 'Serie', 'CdsFAMA', 'PREFIJO', '', 0", "'E01', 'Folio', 'CdsFAMA', 'DOCUMENTO', '001|', 0",
              "'E01', 'Fecha', 'CdsFAMA', 'FECHA', '002|YYYY-MM-DD', 0",
              "'E01', 'TipoDeComprobante', 'CdsFAMA', 'TIPO_FACT_ELECT', '', 0",
              "'E01', 'Subtotal', 'CdsFAMA', 'TOTAL_BRUTO', '003|##0.00', 1",
              "'E01', 'Descuento', 'CdsFAMA', 'TOTAL_DESCUENTO', '003|##0.00', 1",
              "'E02', 'NIT', 'CdsFAMA', 'CODIGO_TERCERO', '001|', 0",
              "'E02', 'Nombre', 'CdsFAMA', 'BENEFICIARIO', '001|', 0"})
            EjecutarEn(
                comun,
                QStringLiteral("INSERT INTO FEL_ORG_DATOS VALUES (1, %1, %2)").arg(metodo).arg(QLatin1String(m)));
        EjecutarEn(comun,
                   QStringLiteral("UPDATE OR INSERT INTO FEL_ARCHIVO (FEA_COD_PROVEEDOR, FEA_COD_METODO, FEA_TIPO, "
                                  "FEA_ESTRUCTURA) VALUES (1, :METODO, 2, :TEXTO) MATCHING (FEA_COD_PROVEEDOR, "
                                  "FEA_COD_METODO)"),
                   {{QStringLiteral("METODO"), metodo}, {QStringLiteral("TEXTO"), QVariant(kPlantillaTimbrado)}});
    }
    plataforma::Registro r;
    ASSERT_TRUE(r.AbrirClave(kClaveRegistroCajas, true));
    r.EscribirCadena(kValorEsperaConexionFE, QStringLiteral("1"));
    r.EscribirCadena(kValorEsperaRespuestaFE, QStringLiteral("1"));
    qputenv("QUORVI_CA_FILE", CertificadoPrueba().toUtf8());
}

// The provider's PDF filing method (RadicaPDF): company, user, password,
// the document, its DIAN standard, the year and the PDF.
inline void PrepararRadicacion(const fb::Conexion& comun) {
    EjecutarEn(comun, QStringLiteral("UPDATE OR INSERT INTO FEL_METODOS (FEM_COD_PROVEEDOR, FEM_CODIGO, FEM_RUTA, "
                                     "FEM_PARAMETROS) VALUES (1, %1, '/cofidi4_ws_co', '<#Prm:1#>;<#Prm:2#>;"
                                     "<#Prm:3#>;<#Docu#>;<#Type#>;<#Year#>;<#PDF#>') MATCHING "
                                     "(FEM_COD_PROVEEDOR, FEM_CODIGO)")
                          .arg(kMetodoPdf));
}

// The provider's connection parameters, its service at url.
inline void ApuntarProveedor(const fb::Conexion& estacion, const QString& url) {
    fb::Database db;
    db.Open(estacion);
    fb::Transaction tr(db);
    tr.StartTransaction();
    GrabarParametroConexion(1, 1, QStringLiteral("EMPRESA01"), tr);
    GrabarParametroConexion(1, 2, QStringLiteral("usuario-tienda"), tr);
    GrabarParametroConexion(1, kParametroClave, QStringLiteral("s3cr3t0"), tr);
    GrabarParametroConexion(1, kParametroDireccion, url, tr);
    tr.Commit();
}

}  // namespace prueba
