select c.name from CUSTOMER c where ((c.name <> 'x') or (c.name like "a%"))
