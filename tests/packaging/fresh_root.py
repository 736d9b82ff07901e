"""A clean Debian root to run a user's commands in, the way a freshly installed machine runs
them: the minbase variant of this machine's own Debian release, or of another one named by
its code name or suite (trixie, testing), from the mirrors of this machine's own apt
sources, plus sudo (a desktop install has it, and the commands use it), one user in the sudo
group, and a copy of the source tree in that user's home. Nothing else is installed:
whatever a command needs, the commands before it must install.

The pristine root is made once by mmdebstrap and kept as a tarball under /var/cache/plovik,
named by a hash of the recipe, the suite and its package lists (for this machine's release,
apt's lists here; for another, the mirror's signed Release files), so it is made again when
the archive moves on; each FreshRoot unpacks a copy of its own. Packages that commands
download are kept in an archive folder there too (one per release), linked into each copy's
apt cache and the new ones linked back when it is removed: it installs nothing by itself, it
only spares a second download, and roots used at the same time share no apt lock.

Each command runs in a private mount namespace of its own, with /proc and /dev mounted into
the root; when the command ends its mounts are gone with it, and none is ever made on the
machine itself. Needs root."""

import email.utils
import fcntl
import glob
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

CACHE_DIR = "/var/cache/plovik"
VARIANT = "minbase"
EXTRA_PACKAGES = ("sudo",)
USER = "user"
HOME = "/home/" + USER
CLONE = HOME + "/plovik"
# A new login's environment on Debian: no display, the default PATH of a user.
USER_ENV = {
    "HOME": HOME, "USER": USER, "LOGNAME": USER, "SHELL": "/bin/bash", "LANG": "C.UTF-8",
    "PATH": "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games",
}
# Part of the cache key: a change to how the pristine root is made makes a new one.
RECIPE = f"mmdebstrap --variant={VARIANT} --include={','.join(EXTRA_PACKAGES)} v1"

# Runs "$@" chrooted into $1 with its mounts; the namespace keeps them from the machine.
ENTER = ('set -e; r=$1; shift; mount -t proc proc "$r/proc"; mount --rbind /dev "$r/dev"; '
         'exec chroot "$r" "$@"')


def host_suite():
    """This machine's Debian release, by its code name."""
    with open("/etc/os-release", encoding="utf-8") as f:
        for line in f:
            key, _, value = line.strip().partition("=")
            if key == "VERSION_CODENAME":
                return value.strip('"')
    raise RuntimeError("/etc/os-release names no VERSION_CODENAME")


def debian_sources(codename):
    """(sources lines, package list files) for Debian's `codename` and its -updates and
    -security suites, as this machine's apt sees them: whatever mirror it uses, only Debian's
    own archives (no third-party repositories), only this machine's architecture."""
    arch = subprocess.run(["dpkg", "--print-architecture"], check=True, capture_output=True,
                          text=True).stdout.strip()
    targets = subprocess.run(
        ["apt-get", "indextargets", "--release-info", "--format",
         "$(TARGET_OF)\t$(IDENTIFIER)\t$(ORIGIN)\t$(CODENAME)\t$(ARCHITECTURE)\t$(REPO_URI)\t"
         "$(RELEASE)\t$(COMPONENT)\t$(FILENAME)"],
        check=True, capture_output=True, text=True).stdout
    components = {}
    lists = []
    for row in targets.splitlines():
        fields = row.split("\t")
        if len(fields) != 9:
            continue
        target_of, identifier, origin, code, target_arch, uri, release, component, path = fields
        if (target_of, identifier, origin, target_arch) != ("deb", "Packages", "Debian", arch):
            continue
        if code != codename and not code.startswith(codename + "-"):
            continue
        if not os.path.isfile(path):
            continue
        components.setdefault((uri, release), []).append(component)
        lists.append(path)
    if not components:
        raise RuntimeError(f"apt knows no Debian {codename} archive here: run apt-get update")
    lines = [f"deb {uri} {release} {' '.join(sorted(set(comps)))}"
             for (uri, release), comps in sorted(components.items())]
    return lines, sorted(lists)


def other_release_sources(codename):
    """(sources lines, their signed Release files, apt options) for Debian's `codename` (or
    suite name) and its -updates and -security suites, from the mirrors this machine uses
    for its own release. A Release file past its Valid-Until date (a mirror of testing that
    lags behind) is accepted, as its user would have to."""
    own = host_suite()
    lines, releases, options = [], [], []
    for line in debian_sources(own)[0]:
        _, uri, release, components = line.split(" ", 3)
        # bookworm-security, or stable-security, becomes trixie-security.
        suffix = release.partition("-")[2]
        release = f"{codename}-{suffix}" if suffix else codename
        url = f"{uri.rstrip('/')}/dists/{release}/InRelease"
        with urllib.request.urlopen(url, timeout=60) as answer:
            signed = answer.read()
        lines.append(f"deb {uri} {release} {components}")
        releases.append(signed)
        for field in signed.decode("utf-8", "replace").splitlines():
            if field.startswith("Valid-Until:") and not options:
                until = email.utils.parsedate_to_datetime(field.partition(":")[2].strip())
                if until.timestamp() < time.time():
                    options.append('Acquire::Check-Valid-Until "false"')
    return lines, releases, options


def archives(codename):
    """The folder of downloaded packages for `codename`."""
    return os.path.join(CACHE_DIR, "apt-archives", codename)


def pristine_tarball(codename=None, log=print):
    """The cached pristine root for `codename` (this machine's release by default) and its
    package lists, made with mmdebstrap when there is none yet; older ones of that release
    are removed. Concurrent callers wait for one another."""
    codename = codename or host_suite()
    if codename == host_suite():
        lines, lists = debian_sources(codename)
        options = []
        contents = []
        for path in lists:
            with open(path, "rb") as f:
                contents.append(f.read())
    else:
        lines, contents, options = other_release_sources(codename)
    key = hashlib.sha256("\n".join([RECIPE, codename, *lines, *options]).encode())
    for content in contents:
        key.update(content)
    name = f"debian-{codename}-{VARIANT}-{key.hexdigest()[:16]}.tar"
    os.makedirs(archives(codename), exist_ok=True)
    tarball = os.path.join(CACHE_DIR, name)
    with open(os.path.join(CACHE_DIR, "root.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.isfile(tarball):
            log(f"pristine root: {tarball} (cached)")
            return tarball
        log(f"pristine root: making {tarball} from {lines}")
        start = time.monotonic()
        part = tarball + ".part"
        # The options stay in the root's apt configuration, for the commands run there.
        subprocess.run(["mmdebstrap", f"--variant={VARIANT}",
                        f"--include={','.join(EXTRA_PACKAGES)}", "--format=tar", "--quiet",
                        *[f"--aptopt={option}" for option in options],
                        codename, part, *lines], check=True)
        os.rename(part, tarball)
        log(f"pristine root: made in {time.monotonic() - start:.0f} s")
        for old in glob.glob(os.path.join(CACHE_DIR, f"debian-{codename}-{VARIANT}-*.tar")):
            if old != tarball:
                os.remove(old)
    return tarball


def link_debs(source, target):
    """Links every package file in `source` that `target` lacks into `target` (a copy where
    the two are on different file systems). apt keeps only whole files there."""
    for path in glob.glob(os.path.join(source, "*.deb")):
        dest = os.path.join(target, os.path.basename(path))
        if os.path.exists(dest):
            continue
        try:
            os.link(path, dest)
        except FileExistsError:  # linked by another root in the meantime
            pass
        except OSError:
            shutil.copy2(path, dest + ".part")
            os.replace(dest + ".part", dest)


def mounts_under(path):
    """Mount points of this namespace at or below `path`."""
    with open("/proc/self/mountinfo", encoding="utf-8") as f:
        points = [line.split()[4] for line in f]
    return [p for p in points if p == path or p.startswith(path + "/")]


class FreshRoot:
    """A copy of the pristine root of Debian's `codename` (this machine's release by
    default), with the user and the clone of `source_dir` at HEAD."""

    def __init__(self, source_dir, codename=None, log=print):
        self.log = log
        self.codename = codename or host_suite()
        tarball = pristine_tarball(self.codename, log)
        start = time.monotonic()
        self.path = tempfile.mkdtemp(prefix="plovik-root-", dir="/var/tmp")
        try:
            subprocess.run(["tar", "-xpf", tarball, "--numeric-owner", "-C", self.path],
                           check=True)
            # The root reaches the mirrors through this machine's name servers.
            resolv = self.host_path("/etc/resolv.conf")
            if os.path.lexists(resolv):
                os.remove(resolv)
            shutil.copyfile("/etc/resolv.conf", resolv)
            link_debs(archives(self.codename), self.host_path("/var/cache/apt/archives"))
            # The root is thrown away after use: dpkg need not sync every file it unpacks.
            with open(self.host_path("/etc/dpkg/dpkg.cfg.d/unsafe-io"), "w",
                      encoding="utf-8") as f:
                f.write("force-unsafe-io\n")
            # An installed system knows its own name, or sudo complains on every call.
            with open(self.host_path("/etc/hostname"), encoding="utf-8") as f:
                hostname = f.read().strip() or "localhost"
            with open(self.host_path("/etc/hosts"), "w", encoding="utf-8") as f:
                f.write(f"127.0.0.1\tlocalhost\n127.0.1.1\t{hostname}\n"
                        "::1\tlocalhost ip6-localhost ip6-loopback\n")
            self.as_root(["useradd", "--create-home", "--shell", "/bin/bash",
                          "--groups", "sudo", USER])
            # The desktop's first user may use sudo; here without a password, as nobody
            # is there to type it.
            sudoers = self.host_path(f"/etc/sudoers.d/{USER}")
            with open(sudoers, "w", encoding="utf-8") as f:
                f.write(f"{USER} ALL=(ALL:ALL) NOPASSWD: ALL\n")
            os.chmod(sudoers, 0o440)
            # The clone a user would have made, of the commit under test.
            head = subprocess.run(["git", "-C", source_dir, "rev-parse", "HEAD"], check=True,
                                  capture_output=True, text=True).stdout.strip()
            clone = self.host_path(CLONE)
            subprocess.run(["git", "clone", "-q", "--no-hardlinks", source_dir, clone],
                           check=True)
            subprocess.run(["git", "-C", clone, "checkout", "-q", "--detach", head],
                           check=True)
            self.as_root(["chown", "-R", f"{USER}:{USER}", CLONE])
        except BaseException:
            self.close()
            raise
        log(f"fresh root at {self.path} in {time.monotonic() - start:.0f} s")

    def host_path(self, path):
        """Where the root's absolute `path` is on this machine."""
        return self.path + path

    def _command(self, argv):
        return ["unshare", "--mount", "--propagation", "private", "--fork", "--",
                "sh", "-c", ENTER, "enter", self.path, *argv]

    def as_root(self, argv):
        """Runs `argv` as root inside; its output is returned, a failure raises."""
        return subprocess.run(self._command(argv), check=True, capture_output=True,
                              text=True).stdout

    def run(self, line, answers="", echo=True):
        """Runs the shell `line` as the user in the clone, with `answers` on standard input,
        and returns (exit status, output with standard error merged in). The output is shown
        as it comes when `echo` is set."""
        env = [f"{k}={v}" for k, v in USER_ENV.items()]
        argv = self._command(["setpriv", f"--reuid={USER}", f"--regid={USER}",
                              "--init-groups", "env", "-i", *env, "bash", "-e", "-o",
                              "pipefail", "-c", f"cd {CLONE} && {line}"])
        output = []
        with subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, errors="replace") as proc:
            try:
                proc.stdin.write(answers)
                proc.stdin.close()
            except BrokenPipeError:  # the command was over before it read any answer
                pass
            for text in proc.stdout:
                if echo:
                    print(text, end="", flush=True)
                output.append(text)
        return proc.returncode, "".join(output)

    def package_installed(self, name):
        status = subprocess.run(["dpkg-query", "--admindir", self.host_path("/var/lib/dpkg"),
                                 "-W", "-f=${Status}", name],
                                capture_output=True, text=True).stdout
        return status == "install ok installed"

    def close(self):
        """Removes the copy; refuses while anything is mounted in it."""
        if not os.path.isdir(self.path):
            return
        left = mounts_under(os.path.realpath(self.path))
        if left:
            print(f"fresh root: {self.path} kept, still mounted: {left}", file=sys.stderr)
            return
        link_debs(self.host_path("/var/cache/apt/archives"), archives(self.codename))
        start = time.monotonic()
        subprocess.run(["rm", "-rf", "--one-file-system", self.path], check=True)
        self.log(f"fresh root at {self.path} removed in {time.monotonic() - start:.0f} s")
