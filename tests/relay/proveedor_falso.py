#!/usr/bin/python3
"""Loopback stand-in for the e-invoicing provider's REST interface, over TLS.

Answers each path from a script and records every request exactly as it came
(request line, raw header lines, body), so the tests can check the bytes the
relay sent. It ends by itself after --vida seconds.

Script (JSON): {"/path": [{"estado": 200, "cuerpo": "<base64>", "espera": 0}, ...]}
The answers of a path are used in order; the last one repeats. A path without
answers gets 404. "espera" holds the answer back that many seconds (a stall).
Record: one JSON object per line: metodo, ruta, cabeceras (raw lines), cuerpo
(base64).
"""
import argparse
import base64
import json
import os
import socket
import ssl
import threading
import time

RAZONES = {200: "OK", 201: "Created", 302: "Found", 400: "Bad Request", 401: "Unauthorized",
           404: "Not Found", 500: "Internal Server Error"}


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
            self.anotar(peticion)
            r = self.respuesta(peticion["ruta"])
            time.sleep(r.get("espera", 0))
            cuerpo = base64.b64decode(r.get("cuerpo", ""))
            estado = r["estado"]
            cabeza = "HTTP/1.1 %d %s\r\nContent-Type: application/json\r\n" % (estado, RAZONES.get(estado, "Estado"))
            if estado == 302:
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
    p.add_argument("--vida", type=float, default=120)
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

    fin = time.monotonic() + a.vida
    servidor.settimeout(0.2)
    while time.monotonic() < fin:
        try:
            crudo, _ = servidor.accept()
        except socket.timeout:
            continue
        crudo.settimeout(a.vida)
        threading.Thread(target=proveedor.atender, args=(crudo, contexto), daemon=True).start()
    os._exit(0)


if __name__ == "__main__":
    main()
