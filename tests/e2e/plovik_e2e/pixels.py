"""Reading rows of a screenshot."""

BLACK, WHITE, RED, BLUE, AQUA = (0, 0, 0), (255, 255, 255), (255, 0, 0), (0, 0, 255), (0, 255, 255)


def is_dark(p):
    return max(p) < 110


def count_in_rows(pixels, y0, y1, predicate, x0=0, x1=None):
    """How many pixels in rows y0..y1-1 (and columns x0..x1-1) satisfy `predicate`."""
    total = 0
    for row in pixels[y0:y1]:
        total += sum(1 for p in row[x0:x1] if predicate(p))
    return total


def row_colours(pixels, y):
    return set(pixels[y])


def is_blue(p):
    """A pixel of blue text, drawn over white or over the aqua highlight."""
    r, g, b = p
    return b > 200 and r < 140 and g < 140
