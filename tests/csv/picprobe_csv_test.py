"""picprobe-csv run as a user runs it, on folders and files made here, its CSV read back by
Python's csv module, a reader that no one here wrote. The same cases run against the
Linux program and against the Windows one under wine (--launcher); a case that only one
system can have (a FIFO, a wildcard left to the program) says so and is skipped.

    python3 picprobe_csv_test.py --program build/picprobe-csv --picprobe build/picprobe \
        --source . [--launcher wine --windows]
"""
import argparse
import csv
import io
import os
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import time
import unittest

HEADER = ['file', 'keyword', 'iso', 'width', 'height', 'quality', 'shutter_speed', 'aperture', 'date1',
          'date2', 'date3', 'dates_agree', 'exit_status', 'messages']
DATE = '1999:08:14 16:05:31'
SAMPLE = ['BEACH', '100', '1344', '1024', 'High', '250', '8.0', DATE, DATE, DATE, 'yes', '0', '']
GARDEN = ['GARDEN', '400', '1344', '1024', 'Medium', '60', '3.1', DATE, DATE, '2000:01:01 00:00:00', 'no', '0',
          '']
KEYWORD = (146, 20)

options = None


def sample_bytes(name='sample.jpg'):
    with open(os.path.join(options.source, 'examples', name), 'rb') as sample:
        return sample.read()


def with_keyword(keyword):
    data = bytearray(sample_bytes())
    offset, length = KEYWORD
    data[offset:offset + length] = keyword.ljust(length, b'\0')[:length]
    return bytes(data)


def page_order(paths):
    """The page's order: JavaScript compares strings by their UTF-16 code units."""
    return sorted(paths, key=lambda path: path.encode('utf-16-be', 'surrogatepass'))


class PicprobeCsv(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix='picprobe-csv-')
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def write(self, path, data):
        full = os.path.join(self.folder, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'wb') as file:
            file.write(data)
        return full

    def run_csv(self, *names, stdout=subprocess.PIPE, timeout=60, user=None, cwd=None):
        """Runs the program in the test's folder; answers the run and its rows as csv reads them."""
        command = [*options.launcher, options.program, *names]
        if user:
            command = ['setpriv', f'--reuid={user}', f'--regid={user}', '--clear-groups', *command]
        run = subprocess.run(command, cwd=cwd or self.folder, stdout=stdout, stderr=subprocess.PIPE, timeout=timeout)
        rows = []
        if stdout == subprocess.PIPE:
            text = run.stdout.decode('utf-8')  # fails on bytes that are not UTF-8
            self.assertTrue(text.endswith('\r\n'), text)
            rows = list(csv.reader(io.StringIO(text, newline=''), strict=True))
            self.assertEqual(rows[0], HEADER)
            self.assertTrue(all(len(row) == len(HEADER) for row in rows), rows)
        return run, rows[1:]

    def test_a_folder_tree_with_names_in_several_scripts(self):
        tree = {
            'D700/DSC00001.JPG': sample_bytes(),
            'D700/Ελλάδα/Σαντορίνη.jpg': sample_bytes('dates_disagree.jpg'),
            'D700/日本/富士山.JPG': sample_bytes(),
            'D700/été/Ümlaut.jpg': sample_bytes(),
            'D700/a/b/c/d/deep.jpg': sample_bytes(),
            'D700/😀.jpg': sample_bytes(),
            'D700/ｚ.jpg': sample_bytes(),
        }
        for path, data in tree.items():
            self.write(path, data)
        run, rows = self.run_csv('D700')
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stderr, b'')
        self.assertEqual([row[0] for row in rows], page_order(tree))
        for row in rows:
            self.assertEqual(row[1:], GARDEN if 'Σαντορίνη' in row[0] else SAMPLE, row[0])
        # A folder named with its separator gets no second one; a file named is its own row.
        run, rows = self.run_csv('D700/', 'D700/DSC00001.JPG')
        self.assertEqual([row[0] for row in rows], page_order(['D700/DSC00001.JPG', *tree]))

    def test_a_bad_file_gets_its_row_and_the_run_goes_on(self):
        self.write('pictures/empty.jpg', b'')
        self.write('pictures/cut_short.jpg', sample_bytes()[:300])
        self.write('pictures/cut_in_size.jpg', sample_bytes()[:405])
        self.write('pictures/other.jpg', b'x' * 1000)
        self.write('pictures/sample.jpg', sample_bytes())
        run, rows = self.run_csv('pictures', 'missing.jpg')
        self.assertEqual(run.returncode, 1)
        nothing = [''] * 11
        self.assertEqual(rows, [
            ['missing.jpg', *nothing, '1', "ERROR: couldn't open file 'missing.jpg'"],
            ['pictures/cut_in_size.jpg', 'BEACH', '100', '1344', *[''] * 8, '1', "ERROR: couldn't read file"],
            ['pictures/cut_short.jpg', 'BEACH', '100', *[''] * 9, '1', "ERROR: couldn't read file"],
            ['pictures/empty.jpg', *nothing, '1', 'ERROR: not a "SONY" file. ()'],
            ['pictures/other.jpg', *nothing, '1', 'ERROR: not a "SONY" file. (xxxxxxxxxxxxxxx)'],
            ['pictures/sample.jpg', *SAMPLE],
        ])
        # Each row's exit status is the one picprobe gives for that file.
        if options.picprobe:
            for row in rows:
                alone = subprocess.run([*options.launcher, options.picprobe, row[0]], cwd=self.folder,
                                       capture_output=True, check=False)
                self.assertEqual(row[12], str(alone.returncode), row[0])

    def test_codes_controls_and_bytes_that_are_not_utf8_read_as_in_the_page(self):
        data = bytearray(with_keyword(b'\x1b]0;x\x07A\xc2\x9bB\x7f\xe9'))
        data[459] = 2  # an unknown quality
        data[466:468] = (410).to_bytes(2, 'big')
        data[474:476] = (230).to_bytes(2, 'big')
        self.write('odd.jpg', bytes(data))
        run, rows = self.run_csv('odd.jpg')
        self.assertEqual(run.returncode, 0)
        # Three messages, one space apart, as the page joins them.
        self.assertEqual(rows, [['odd.jpg', '?]0;x?A?B?\ufffd', '100', '1344', '1024', '', '', '', DATE, DATE,
                                 DATE, 'yes', '0',
                                 'ERROR: unknown Quality ERROR: bad shutter speed value ERROR: bad aperature value']])

    def test_names_stay_well_formed_and_safe_in_a_spreadsheet(self):
        names = ['a,b.jpg', '=1+2.jpg', '+1.jpg', '-1.jpg', '@SUM(A1).jpg', 'plain.jpg']
        if not options.windows:  # Windows allows none of these in a name
            names += ['say "hi".jpg', 'line\nend.jpg', 'carriage\rreturn.jpg', 'bell\x07.jpg', '\t=tab.jpg',
                      '\r=cr.jpg']
        for name in names:
            self.write(os.path.join('names', name), sample_bytes())
        run, rows = self.run_csv('names')
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(sorted(row[0] for row in rows), sorted('names/' + name for name in names))
        # Named alone, a name that a spreadsheet would take for a formula gets an apostrophe.
        run, rows = self.run_csv(*names, cwd=os.path.join(self.folder, 'names'))
        self.assertEqual(sorted(row[0] for row in rows),
                         sorted("'" + name if name[0] in '=+-@\t\r' else name for name in names))
        self.assertTrue(all(row[1:] == SAMPLE for row in rows), rows)

    def test_a_huge_file_is_read_only_as_far_as_the_fields(self):
        huge = self.write('huge.jpg', sample_bytes())
        os.truncate(huge, 5 * 2 ** 30)
        started = time.monotonic()
        run, rows = self.run_csv('huge.jpg', timeout=30)
        self.assertLess(time.monotonic() - started, 10)
        self.assertEqual(rows, [['huge.jpg', *SAMPLE]])

    def test_exit_status_and_usage(self):
        self.write('sample.jpg', sample_bytes())
        run, rows = self.run_csv('sample.jpg')
        self.assertEqual((run.returncode, len(rows)), (0, 1))
        run = subprocess.run([*options.launcher, options.program], capture_output=True, check=False)
        self.assertEqual(run.returncode, 2)
        self.assertEqual(run.stdout, b'')
        self.assertTrue(run.stderr.startswith(b'usage: picprobe-csv <file or folder>...'), run.stderr)

    @unittest.skipIf(sys.platform != 'linux', 'needs /dev/full')
    def test_a_write_failure_fails_the_run(self):
        self.write('sample.jpg', sample_bytes())
        with open('/dev/full', 'wb') as full:
            run, _ = self.run_csv('sample.jpg', stdout=full)
        self.assertEqual(run.returncode, 1)
        self.assertIn(b"ERROR: couldn't write output", run.stderr)

    def test_only_regular_files_are_read_and_links_to_folders_are_not_followed(self):
        if options.windows:
            self.skipTest('FIFOs, sockets and devices are the Linux build\'s; wine shows links as their targets')
        self.write('mixed/sample.jpg', sample_bytes())
        self.write('elsewhere/linked.jpg', sample_bytes('dates_disagree.jpg'))
        mixed = os.path.join(self.folder, 'mixed')
        os.mkfifo(os.path.join(mixed, 'fifo.jpg'))  # opened, it would wait for a writer for ever
        listening = socket.socket(socket.AF_UNIX)
        listening.bind(os.path.join(mixed, 'socket.jpg'))
        self.addCleanup(listening.close)
        if os.geteuid() == 0:
            os.mknod(os.path.join(mixed, 'null.jpg'), stat.S_IFCHR | 0o666, os.makedev(1, 3))
        os.symlink('../elsewhere/linked.jpg', os.path.join(mixed, 'link.jpg'))
        os.symlink('../elsewhere', os.path.join(mixed, 'folder_link'))
        os.symlink('.', os.path.join(mixed, 'loop'))
        os.symlink('missing.jpg', os.path.join(mixed, 'broken.jpg'))
        run, rows = self.run_csv('mixed', timeout=20)
        self.assertEqual([row[0] for row in rows], ['mixed/broken.jpg', 'mixed/link.jpg', 'mixed/sample.jpg'])
        self.assertEqual(rows[1][1:], GARDEN)
        self.assertEqual(rows[0][12:], ['1', "ERROR: couldn't open file 'mixed/broken.jpg'"])
        # Named on the command line, a FIFO is read at once and found empty: no wait.
        run, rows = self.run_csv('mixed/fifo.jpg', timeout=20)
        self.assertEqual(rows, [['mixed/fifo.jpg', *[''] * 11, '1', 'ERROR: not a "SONY" file. ()']])

    def test_a_folder_that_cannot_be_listed_is_said_once_and_the_rest_goes_on(self):
        if options.windows and os.geteuid() == 0:
            self.skipTest('root lists any folder, and wine runs only as the owner of its prefix')
        self.write('top/sample.jpg', sample_bytes())
        self.write('top/locked/hidden.jpg', sample_bytes())
        self.write('top/zzz/after.jpg', sample_bytes())
        os.chmod(self.folder, 0o755)
        os.chmod(os.path.join(self.folder, 'top', 'locked'), 0)
        self.addCleanup(os.chmod, os.path.join(self.folder, 'top', 'locked'), 0o755)
        # root lists any folder: the run is then made as nobody (65534).
        run, rows = self.run_csv('top', user=65534 if os.geteuid() == 0 else None)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stderr, b"ERROR: couldn't list folder 'top/locked': Permission denied\n")
        self.assertEqual([row[0] for row in rows], ['top/sample.jpg', 'top/zzz/after.jpg'])
        # Named first, it does not stop the names after it.
        run, rows = self.run_csv('top/locked', 'top/sample.jpg', user=65534 if os.geteuid() == 0 else None)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stderr, b"ERROR: couldn't list folder 'top/locked': Permission denied\n")
        self.assertEqual(rows, [['top/sample.jpg', *SAMPLE]])

    def test_a_wildcard_is_expanded_by_the_program(self):
        if not options.windows:
            self.skipTest('on Linux the shell expands a wildcard')
        for name in ['DSC00001.JPG', 'DSC00002.JPG', 'notes.txt', 'sub/DSC00003.JPG']:
            self.write(os.path.join('DCIM', name), sample_bytes())
        run, rows = self.run_csv('DCIM\\*.JPG', 'DCIM\\nothing*.JPG')
        self.assertEqual([row[0] for row in rows], ['DCIM\\DSC00001.JPG', 'DCIM\\DSC00002.JPG',
                                                    'DCIM\\nothing*.JPG'])
        self.assertEqual(rows[0][1:], SAMPLE)
        self.assertEqual(run.returncode, 1)  # the pattern that matched nothing could not be opened
        run, rows = self.run_csv('DCIM\\DSC0000?.JPG')
        self.assertEqual(run.returncode, 0)
        self.assertEqual(rows, [['DCIM\\DSC00001.JPG', *SAMPLE], ['DCIM\\DSC00002.JPG', *SAMPLE]])

    def test_more_pictures_than_the_c_library_keeps_streams(self):
        for i in range(600):
            self.write(f'many/DSC{i:05}.JPG', sample_bytes())
        run, rows = self.run_csv('many')
        self.assertEqual(run.returncode, 0, run.stderr[:200])
        self.assertEqual(len(rows), 600)
        self.assertTrue(all(row[1:] == SAMPLE for row in rows))

    @unittest.skipIf(shutil.which('strace') is None, 'needs strace')
    def test_few_system_calls_a_picture(self):
        if options.windows:
            self.skipTest('strace counts the Linux program\'s calls')
        for i in range(1000):
            self.write(f'many/DSC{i:05}.JPG', sample_bytes())
        counted = os.path.join(self.folder, 'calls')
        # A sanitizer build's leak check cannot run under strace.
        subprocess.run(['strace', '-f', '-c', '-o', counted, options.program, 'many'], cwd=self.folder,
                       stdout=subprocess.DEVNULL, check=True,
                       env={**os.environ, 'ASAN_OPTIONS': 'detect_leaks=0'})
        with open(counted, encoding='utf-8') as calls:
            total = int(calls.read().splitlines()[-1].split()[-2])
        self.assertLessEqual(total / 1000, 4, f'{total} system calls for 1000 pictures')


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('--program', required=True)
    parser.add_argument('--picprobe')
    parser.add_argument('--source', required=True)
    parser.add_argument('--launcher', action='append', default=[])
    parser.add_argument('--windows', action='store_true')
    options, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
