"""A certificate authority made for one run and a server certificate it signed, so the program can
speak HTTPS to a local server while trusting nothing but this authority (and only inside the test)."""

import os
import subprocess

from .build_config import is_ip_literal


def _openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, capture_output=True, timeout=30)


def make_certificates(folder, server_name):
    """Writes ca.pem, server.pem and server.key into `folder`; returns their paths."""
    curve = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"]
    _openssl(
        "req", "-x509", *curve, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
        "-subj", "/CN=Lanorix end-to-end test authority",
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign",
        cwd=folder,
    )
    _openssl("req", *curve, "-keyout", "server.key", "-out", "server.csr", "-subj", f"/CN={server_name}", cwd=folder)
    san = f"IP:{server_name}" if is_ip_literal(server_name) else f"DNS:{server_name}"
    with open(os.path.join(folder, "server.ext"), "w") as ext:
        ext.write(f"subjectAltName={san}\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n")
    _openssl(
        "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-out", "server.pem", "-days", "2", "-extfile", "server.ext",
        cwd=folder,
    )
    return {
        "ca": os.path.join(folder, "ca.pem"),
        "cert": os.path.join(folder, "server.pem"),
        "key": os.path.join(folder, "server.key"),
    }
