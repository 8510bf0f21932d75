"""Prints where `make install` puts the Python package under PREFIX, relative
to PREFIX: of the interpreter's own package folders that lie under PREFIX the
one nearest to it (Debian's python3 reads /usr/local/lib/python3.X/dist-packages
for /usr/local, /usr/lib/python3/dist-packages for /usr), else the folder of
the interpreter's posix_prefix scheme (lib/python3.X/site-packages).

Usage: python3 python-install-dir.py PREFIX
"""
import os
import site
import sys
import sysconfig

prefix = os.path.normpath(sys.argv[1])
folders = site.getsitepackages() if hasattr(site, "getsitepackages") else []
inside = [os.path.relpath(os.path.normpath(f), prefix) for f in folders
          if os.path.normpath(f).startswith(prefix.rstrip(os.sep) + os.sep)]
if inside:
    print(min(inside, key=lambda f: f.count(os.sep)))
    sys.exit(0)
scheme = "posix_prefix" if "posix_prefix" in sysconfig.get_scheme_names() else None
path = sysconfig.get_path("platlib", scheme, vars={"base": prefix, "platbase": prefix})
print(os.path.relpath(path, prefix))
