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


def check_empty_list(test, px, h):
    """The empty list where it belongs in client pixels `px`, for row height `h`: the red
    rule on top, "no serial" in row 2 and "ports found" in row 3, centred, rows 1 and 4
    blank, no arrows, no highlight."""
    test.assertEqual({p for p in px[0][:150]}, {RED}, "a 1-pixel red rule on top")
    test.assertEqual(set(px[1]) | set(px[2]), {WHITE})
    rows = [(3 + i * h, 3 + (i + 1) * h) for i in range(4)]
    test.assertEqual(count_in_rows(px, *rows[0], is_dark), 0, "row 1 blank")
    test.assertGreater(count_in_rows(px, *rows[1], is_dark), 50, "'no serial' in row 2")
    test.assertGreater(count_in_rows(px, *rows[2], is_dark), 50, "'ports found' in row 3")
    test.assertEqual(count_in_rows(px, *rows[3], is_dark), 0, "row 4 blank")
    colours = {p for row in px[3:] for p in row}
    test.assertNotIn(BLUE, colours, "no arrows for an empty list")
    test.assertNotIn(AQUA, colours, "no highlight")
    # Text is centred: the dark pixels of row 2 sit around the middle column.
    cols = [x for y in range(*rows[1]) for x, p in enumerate(px[y]) if is_dark(p)]
    test.assertLess(abs((min(cols) + max(cols)) / 2 - 75), 4)
