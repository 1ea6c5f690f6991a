#!/usr/bin/python3
"""Loopback stand-in for the e-invoicing provider's REST interface and for its
SOAP service (cofidi4_ws_co), over TLS.

Answers each path from a script and records every request exactly as it came
(request line, raw header lines, body), so the tests can check the bytes the
relay sent. It ends with the test program that started it, or after --vida
seconds when given.

Script (JSON): {"/path": [{"estado": 200, "cuerpo": "<base64>", "espera": 0, "cabeceras": [...]}, ...]}
("cabeceras": header lines added to the answer, e.g. Set-Cookie or Location.)
The answers of a path are used in order; the last one repeats. A path without
answers gets 404. "espera" holds the answer back that many seconds (a stall).
Record: one JSON object per line: metodo, ruta, cabeceras (raw lines), cuerpo
(base64).

SOAP mode: a request with a SOAPAction header is dispatched by that action
(the script's key is the action, e.g. "http://tempuri.org/GeneraCFD"); its
record adds accion, operacion and parametros (the operation's child elements
as text). Besides estado/cuerpo/espera an answer may give
  "resultado": <base64 text>  sent as <OpResponse><OpResult>text</...>
  "aprobar": true             an approval of the document named by the
                              parameter Referencia: INVOICE status "00",
                              CFDTimbre with a 96-hex-digit UUID (a document
                              approved before gets its first UUID again) and
                              CFDArchivos Archivo = "archivo" (base64 text as
                              given); "registros" adds Log entries
  "cortar": true              (with aprobar) approve, then close unanswered
  "falla": true               a SOAP fault (HTTP 500)
  "azar": <seed>              (with aprobar) a random third of the calls, drawn
                              from a generator of that seed in the order the
                              calls arrive, is refused (INVOICE status "99"),
                              stalled "espera" seconds without an answer, or
                              cut after approving; the rest are approved
The record of a first approval carries "aprobacion": <document>; the record
of every approval carries "uuid" and, when its answer was not cut,
"entregada": true; a call the random mode spoilt carries "azar": "rechazo",
"espera" or "corte".
"""
import argparse
import base64
import hashlib
import json
import os
import random
import socket
import ssl
import threading
import time
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape, quoteattr

RAZONES = {200: "OK", 201: "Created", 302: "Found", 400: "Bad Request", 401: "Unauthorized",
           404: "Not Found", 500: "Internal Server Error", 503: "Service Unavailable"}


def local(nombre):
    return nombre.rsplit("}", 1)[-1]


def leer_soap(peticion, cuerpo):
    accion = None
    for linea in peticion["cabeceras"]:
        nombre, _, valor = linea.partition(":")
        if nombre.strip().lower() == "soapaction":
            accion = valor.strip().strip('"')
    if accion is None:
        return
    peticion["accion"] = accion
    try:
        raiz = ET.fromstring(cuerpo)
        cuerpo_soap = next(e for e in raiz if local(e.tag) == "Body")
        operacion = next(iter(cuerpo_soap))
        peticion["operacion"] = local(operacion.tag)
        peticion["parametros"] = {local(e.tag): (e.text or "") for e in operacion}
    except Exception:  # a broken envelope is recorded as it came
        peticion["operacion"] = ""
        peticion["parametros"] = {}


def sobre(contenido):
    return ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope '
            'xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>' + contenido +
            '</soap:Body></soap:Envelope>').encode("utf-8")


def leer_peticion(conexion):
    datos = b""
    while b"\r\n\r\n" not in datos:
        bloque = conexion.recv(65536)
        if not bloque:
            return None
        datos += bloque
    cabeza, cuerpo = datos.split(b"\r\n\r\n", 1)
    lineas = cabeza.decode("latin-1").split("\r\n")
    metodo, ruta, _ = lineas[0].split(" ", 2)
    largo = 0
    for linea in lineas[1:]:
        nombre, _, valor = linea.partition(":")
        if nombre.strip().lower() == "content-length":
            largo = int(valor.strip())
    while len(cuerpo) < largo:
        bloque = conexion.recv(65536)
        if not bloque:
            break
        cuerpo += bloque
    return {"metodo": metodo, "ruta": ruta, "cabeceras": lineas[1:],
            "cuerpo": base64.b64encode(cuerpo).decode("ascii")}


class Proveedor:
    def __init__(self, guion, registro):
        self.guion = guion
        self.registro = registro
        self.candado = threading.Lock()
        self.uuids = {}
        self.azares = {}

    def aprobar(self, peticion, r):
        documento = peticion.get("parametros", {}).get("Referencia", "")
        with self.candado:
            nuevo = documento not in self.uuids
            if nuevo:
                self.uuids[documento] = hashlib.sha384(
                    ("%s-%d" % (documento, len(self.uuids))).encode()).hexdigest()
            uuid = self.uuids[documento]
        if nuevo:
            peticion["aprobacion"] = documento
        peticion["uuid"] = uuid
        if not r.get("cortar"):
            peticion["entregada"] = True
        registros = "".join("<Log><Tipo>%s</Tipo><Codigo>%s</Codigo><Mensaje>%s</Mensaje></Log>"
                            % (escape(t), escape(c), escape(m)) for t, c, m in r.get("registros", []))
        texto = ('<CFD><INVOICE status="00" error_message=""/>'
                 + ("<RegistroDeSucesos>%s</RegistroDeSucesos>" % registros if registros else "")
                 + '<CFDTimbre UUID="%s" FechaTimbrado="2024-03-15T10:31:02"/>' % uuid
                 + "<CFDArchivos Archivo=%s/></CFD>" % quoteattr(r.get("archivo", "")))
        return texto

    def estropear(self, r):
        """The answer r of the random mode for the next call."""
        with self.candado:
            azar = self.azares.setdefault(r["azar"], random.Random(r["azar"]))
            suerte = azar.randrange(9)
        if suerte == 0:
            return {"azar": "rechazo", "resultado": base64.b64encode(
                b'<CFD><INVOICE status="99" error_message="Rechazo de prueba"/></CFD>')}
        if suerte == 1:
            return {"azar": "espera", "espera": r.get("espera", 0), "estado": 200, "cuerpo": ""}
        if suerte == 2:
            return dict(r, azar="corte", cortar=True)
        return dict(r, espera=0)

    def respuesta(self, ruta):
        with self.candado:
            lista = self.guion.get(ruta) or []
            if not lista:
                return {"estado": 404, "cuerpo": ""}
            return lista.pop(0) if len(lista) > 1 else lista[0]

    def anotar(self, peticion):
        with self.candado, open(self.registro, "a", encoding="utf-8") as f:
            f.write(json.dumps(peticion) + "\n")

    def atender(self, crudo, contexto):
        try:
            conexion = contexto.wrap_socket(crudo, server_side=True)
        except (ssl.SSLError, OSError):
            crudo.close()
            return
        try:
            peticion = leer_peticion(conexion)
            if peticion is None:
                return
            crudo_cuerpo = base64.b64decode(peticion["cuerpo"])
            leer_soap(peticion, crudo_cuerpo)
            r = self.respuesta(peticion.get("accion", peticion["ruta"]))
            tipo = "application/json"
            if "accion" in peticion:
                tipo = "text/xml; charset=utf-8"
                operacion = peticion.get("operacion", "")
                if "azar" in r and r.get("aprobar"):
                    r = self.estropear(r)
                    if r["azar"] in ("rechazo", "espera", "corte"):
                        peticion["azar"] = r["azar"]
                if r.get("aprobar"):
                    r = dict(r, resultado=base64.b64encode(self.aprobar(peticion, r).encode("utf-8")))
                if r.get("falla"):
                    r = dict(r, estado=500, cuerpo=base64.b64encode(sobre(
                        "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Servidor no disponible"
                        "</faultstring></soap:Fault>")))
                elif "resultado" in r:
                    texto = base64.b64decode(r["resultado"]).decode("utf-8")
                    r = dict(r, cuerpo=base64.b64encode(sobre(
                        '<%sResponse xmlns="%s"><%sResult>%s</%sResult></%sResponse>'
                        % (operacion, escape(peticion["accion"][:-len(operacion)] if operacion else ""),
                           operacion, escape(texto), operacion, operacion))))
            self.anotar(peticion)
            if r.get("cortar"):
                return
            time.sleep(r.get("espera", 0))
            cuerpo = base64.b64decode(r.get("cuerpo", ""))
            estado = r.get("estado", 200)
            cabeza = "HTTP/1.1 %d %s\r\nContent-Type: %s\r\n" % (estado, RAZONES.get(estado, "Estado"), tipo)
            extra = r.get("cabeceras", [])
            for linea in extra:
                cabeza += linea + "\r\n"
            if estado == 302 and not any(l.lower().startswith("location:") for l in extra):
                cabeza += "Location: /otra\r\n"
            cabeza += "Content-Length: %d\r\nConnection: close\r\n\r\n" % len(cuerpo)
            conexion.sendall(cabeza.encode("latin-1") + cuerpo)
        except (ssl.SSLError, OSError):
            pass
        finally:
            conexion.close()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--guion", required=True)
    p.add_argument("--registro", required=True)
    p.add_argument("--puerto", required=True, help="file that receives the port once listening")
    # 0: until the test program that started it ends (it also kills it).
    p.add_argument("--vida", type=float, default=0)
    a = p.parse_args()

    with open(a.guion, encoding="utf-8") as f:
        proveedor = Proveedor(json.load(f), a.registro)
    contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    contexto.load_cert_chain(a.cert, a.key)

    servidor = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    servidor.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    servidor.bind(("127.0.0.1", 0))
    servidor.listen(16)
    temporal = a.puerto + ".tmp"
    with open(temporal, "w") as f:
        f.write(str(servidor.getsockname()[1]))
    os.replace(temporal, a.puerto)

    padre = os.getppid()
    fin = time.monotonic() + a.vida if a.vida > 0 else None
    servidor.settimeout(0.2)
    while (fin is None or time.monotonic() < fin) and os.getppid() == padre:
        try:
            crudo, _ = servidor.accept()
        except socket.timeout:
            continue
        crudo.settimeout(a.vida if a.vida > 0 else 600)
        threading.Thread(target=proveedor.atender, args=(crudo, contexto), daemon=True).start()
    os._exit(0)


if __name__ == "__main__":
    main()
